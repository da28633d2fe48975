#include "host/midi/raw_midi_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace host {

RawMidiInput::RawMidiInput(const std::string& path, MidiBytesHandler handler)
    : path_(path), handler_(std::move(handler)) {
  fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error(std::strerror(errno));
  struct stat status{};
  if (fstat(fd_, &status) < 0 || !(S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) {
    close(fd_);
    throw std::runtime_error("neither a MIDI device nor a named pipe");
  }
  if (S_ISFIFO(status.st_mode)) {
    // Opened after the reading end, so it cannot fail for want of a reader.
    keepOpen_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (keepOpen_ < 0) {
      const int error = errno;
      close(fd_);
      throw std::runtime_error(std::strerror(error));
    }
  }
  thread_ = std::make_unique<MidiInputThread>(std::vector<pollfd>{pollfd{fd_, POLLIN, 0}},
                                              [this](std::int64_t arrival) { return readReady(arrival); });
}

RawMidiInput::~RawMidiInput() {
  thread_.reset();
  if (keepOpen_ >= 0) close(keepOpen_);
  close(fd_);
}

bool RawMidiInput::readReady(std::int64_t arrivalNanos) {
  std::array<std::uint8_t, 512> buffer{};
  for (;;) {
    const ssize_t got = read(fd_, buffer.data(), buffer.size());
    if (got > 0) {
      handler_(buffer.data(), static_cast<std::size_t>(got), arrivalNanos);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return true;
    std::fprintf(stderr, "klopf: MIDI input %s: %s; no longer read\n", path_.c_str(),
                 got == 0 ? "the device has ended" : std::strerror(errno));
    return false;
  }
}

}  // namespace host
