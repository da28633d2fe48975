#include "host/audio/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/process/file_writes.h"

namespace host {
namespace {

constexpr std::size_t kHeaderBytes = 44;
// The RIFF size (36 + data) is 32 bits wide; the data stays whole samples.
constexpr std::uint32_t kMaxDataBytes = (0xFFFFFFFFu - 36) & ~1u;

using Header = std::array<unsigned char, kHeaderBytes>;

void put16(unsigned char* at, std::uint16_t v) {
  at[0] = v & 0xFF;
  at[1] = v >> 8;
}
void put32(unsigned char* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = (v >> (8 * i)) & 0xFF;
}

// The sizes of a stream's header, which cannot be set afterwards: the largest, "up to the end".
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFFu;

// Async-signal-safe: fills a buffer on the stack.
Header makeHeader(int sampleRate, std::uint32_t dataBytes) {
  Header h{};
  std::memcpy(&h[0], "RIFF", 4);
  put32(&h[4], dataBytes == kUnknownSize ? kUnknownSize : 36 + dataBytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  put32(&h[16], 16);
  put16(&h[20], 1);  // PCM
  put16(&h[22], 1);  // mono
  put32(&h[24], static_cast<std::uint32_t>(sampleRate));
  put32(&h[28], static_cast<std::uint32_t>(sampleRate * 2));
  put16(&h[32], 2);
  put16(&h[34], 16);
  std::memcpy(&h[36], "data", 4);
  put32(&h[40], dataBytes);
  return h;
}

std::string reason() { return std::strerror(errno); }

}  // namespace

std::unique_ptr<WavFile> WavFile::create(const std::string& path, int sampleRate, std::string& error) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    error = "cannot create " + path + ": " + reason();
    return nullptr;
  }
  return create(std::move(fd), path, sampleRate, error);
}

std::unique_ptr<WavFile> WavFile::create(FileDescriptor fd, std::string name, int sampleRate, std::string& error) {
  std::unique_ptr<WavFile> file(new WavFile(std::move(fd), std::move(name), sampleRate));
  const Header h = makeHeader(sampleRate, file->streamed_ ? kUnknownSize : 0);
  if (!file->put(h.data(), h.size(), 0)) {
    error = "cannot write " + file->path_ + ": " + reason();
    file->fd_.close();
    return nullptr;
  }
  RegisterOutputFinisher(*file);
  return file;
}

WavFile::WavFile(FileDescriptor fd, std::string name, int sampleRate)
    : path_(std::move(name)), sampleRate_(sampleRate), streamed_(!IsRegularFile(fd.get())), fd_(std::move(fd)) {}

bool WavFile::put(const void* bytes, std::size_t length, off_t at) const {
  return streamed_ ? WriteAll(fd_.get(), bytes, length) : WriteAllAt(fd_.get(), bytes, length, at);
}

WavFile::~WavFile() {
  close();
  UnregisterOutputFinisher(*this);
}

bool WavFile::writeHeader(std::uint32_t dataBytes) {
  if (streamed_) return true;  // a stream's header stands as it went out
  const Header h = makeHeader(sampleRate_, dataBytes);
  if (!fd_.valid() || !WriteAllAt(fd_.get(), h.data(), h.size(), 0)) return false;
  headerBytes_ = dataBytes;
  return true;
}

void WavFile::fail(const std::string& why) {
  error_ = why;
  // What made it to the disk stays playable: the header follows the file as it stands.
  finishNow();
  fd_.close();
}

bool WavFile::write(const float* samples, std::size_t frames) {
  if (!fd_.valid()) return error_.empty();
  if (frames == 0) return true;
  std::vector<unsigned char> b(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const float s = std::clamp(samples[i], -1.0f, 1.0f);
    put16(&b[2 * i], static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0f))));
  }
  const std::size_t room = kMaxDataBytes - dataBytes_;
  const std::size_t length = std::min(b.size(), room);
  if (!put(b.data(), length, static_cast<off_t>(kHeaderBytes + dataBytes_))) {
    fail("cannot write " + path_ + ": " + reason());
    return false;
  }
  dataBytes_ += static_cast<std::uint32_t>(length);
  if (length < b.size()) {
    fail("cannot write " + path_ + ": a WAV file holds at most 4 GB");
    return false;
  }
  const auto oneSecond = static_cast<std::uint32_t>(sampleRate_ * 2);
  if (dataBytes_ - headerBytes_ >= oneSecond && !writeHeader(dataBytes_)) {
    fail("cannot write " + path_ + ": " + reason());
    return false;
  }
  return true;
}

bool WavFile::close() {
  if (!fd_.valid()) return error_.empty();
  const bool headed = writeHeader(dataBytes_);
  if (!headed) error_ = "cannot write " + path_ + ": " + reason();
  const bool closed = fd_.close();
  if (headed && !closed) error_ = "cannot write " + path_ + ": " + reason();
  return headed && closed;
}

// The header takes the data size from the file's own length, so it matches the file even
// when a write was cut short or the signal fell between a write and its bookkeeping.
void WavFile::finishNow() noexcept {
  const int fd = fd_.get();
  if (fd < 0 || streamed_) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kHeaderBytes)) return;
  const auto onDisk = static_cast<std::uint64_t>(st.st_size) - kHeaderBytes;
  const auto dataBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(onDisk, kMaxDataBytes) & ~1ull);
  const Header h = makeHeader(sampleRate_, dataBytes);
  WriteAllAt(fd, h.data(), h.size(), 0);
}

}  // namespace host
