/*
 * Loads a whole WAV file into memory and turns its 16-bit samples into floats, reading fields at
 * the fixed offsets of a 44-byte header.
 */
#include "support/wav_reader.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

Wav readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("no WAV file " + path);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // WAV numbers are little-endian: bytes 80 BB 00 00 give 48000.
  auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); };
  auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | (u16(at + 2) << 16)); };
  // The size test comes first, so the header offsets read after it exist.
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0 ||
      u16(22) != 1 || u16(34) != 16) {
    throw std::runtime_error("not a 16-bit mono WAV: " + path);
  }
  Wav wav;
  wav.sampleRate = static_cast<int>(u32(24));
  const std::uint32_t bytes = u32(40);
  if (44 + static_cast<std::size_t>(bytes) > b.size()) throw std::runtime_error("truncated WAV: " + path);
  for (std::size_t i = 0; i < bytes / 2; ++i) {
    // Dividing by 32768 maps -32768 to exactly -1, while 32767 stays just below 1.
    wav.samples.push_back(static_cast<std::int16_t>(u16(44 + 2 * i)) / 32768.0f);
  }
  return wav;
}

}  // namespace testing_support
