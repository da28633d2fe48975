/*
 * Streams float samples into a WAV file whose length is known only at the end. The constructor
 * writes a header with a data size of 0 to take up its 44 bytes, write() appends samples and
 * counts their bytes, and close() writes the header again over the first with the final count.
 */
#include "host/wav_file.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace host {
namespace {

void put16(std::vector<unsigned char>& b, std::uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void put32(std::vector<unsigned char>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}

}  // namespace

WavFile::WavFile(const std::string& path, int sampleRate) : sampleRate_(sampleRate) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) throw std::runtime_error("cannot create " + path);
  writeHeader();
}

WavFile::~WavFile() { close(); }

void WavFile::writeHeader() {
  std::vector<unsigned char> h;
  h.insert(h.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  put32(h, 36 + dataBytes_);
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(h, 16);
  put16(h, 1);  // PCM
  put16(h, 1);  // mono
  put32(h, static_cast<std::uint32_t>(sampleRate_));
  put32(h, static_cast<std::uint32_t>(sampleRate_ * 2));
  put16(h, 2);
  put16(h, 16);
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  put32(h, dataBytes_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h.data(), 1, h.size(), file_);
  std::fseek(file_, 0, SEEK_END);
}

void WavFile::write(const float* samples, std::size_t frames) {
  if (file_ == nullptr || frames == 0) return;
  std::vector<unsigned char> b;
  b.reserve(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const float s = std::clamp(samples[i], -1.0f, 1.0f);
    // Scaling by 32767 keeps both ends in range: -0.5 becomes -16384, stored as 00 C0.
    put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0f))));
  }
  std::fwrite(b.data(), 1, b.size(), file_);
  dataBytes_ += static_cast<std::uint32_t>(b.size());
}

void WavFile::close() {
  // A null file marks it closed, so the destructor may follow an explicit close().
  if (file_ == nullptr) return;
  writeHeader();
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace host
