#pragma once
// What an emulated sound device offers the mixer: its present output, sample by sample.

#include <cstddef>

namespace host {

class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // Adds the next `frames` mono samples (48 kHz, nominal range -1..1) of the device's present
  // state to `out`. The mixer calls this only up to the moment of the device's next change.
  virtual void generate(float* out, std::size_t frames) = 0;
};

}  // namespace host
