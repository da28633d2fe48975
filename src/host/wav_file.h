#pragma once
// A 16-bit mono PCM WAV file at the mixer's rate, written as it goes; the header is completed
// when the file is closed.

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class WavFile {
 public:
  WavFile(const std::string& path, int sampleRate);  // throws std::runtime_error
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  void write(const float* samples, std::size_t frames);
  void close();

 private:
  void writeHeader();
  std::FILE* file_ = nullptr;
  int sampleRate_;
  std::uint32_t dataBytes_ = 0;
};

}  // namespace host
