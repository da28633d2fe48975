#pragma once
// Reads the 16-bit mono WAV files that the emulated PC's WAV sink writes.

#include <string>
#include <vector>

namespace testing_support {

struct Wav {
  int sampleRate = 0;
  std::vector<float> samples;  // -1..1
};

// Throws std::runtime_error when the file is missing or not such a WAV.
Wav readWav(const std::string& path);

}  // namespace testing_support
