#pragma once
// Streaming sample-rate conversion of one mono channel (libsamplerate's band-limited sinc
// converter). The first output frame lies exactly on the first input frame; later ones follow
// at the given ratio (output rate / input rate).

#include <cstddef>
#include <memory>

struct SRC_STATE_tag;

namespace host {

class Resampler {
 public:
  struct Result {
    std::size_t used;       // input frames taken
    std::size_t generated;  // output frames written
  };

  Resampler();  // throws std::runtime_error when the converter cannot be made
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Starts a new stream: forgets all input seen so far.
  void reset();
  // Converts what it can; with `endOfInput` it also gives out the last frames it holds.
  Result process(const float* in, std::size_t inFrames, bool endOfInput, double ratio, float* out,
                 std::size_t outFrames);

 private:
  struct Deleter {
    void operator()(SRC_STATE_tag* state) const;
  };
  std::unique_ptr<SRC_STATE_tag, Deleter> state_;
};

}  // namespace host
