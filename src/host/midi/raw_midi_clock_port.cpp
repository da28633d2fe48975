// The clock into a raw MIDI device or a named pipe. Written without waiting: a device or pipe
// that takes nothing more just now loses the message, as a cable loses what nobody listens to.
// A pipe's reader that leaves gives EPIPE, not SIGPIPE: the signal is held back while the port
// writes and taken back afterwards.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/midi/midi_clock_port.h"

namespace host {
namespace {

// SIGPIPE held back on the calling thread for as long as it lives.
class BrokenPipeQuiet {
 public:
  BrokenPipeQuiet() {
    sigemptyset(&pipeSignal_);
    sigaddset(&pipeSignal_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal_, &before_);
  }
  ~BrokenPipeQuiet() {
    const timespec none{};
    while (sigtimedwait(&pipeSignal_, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  BrokenPipeQuiet(const BrokenPipeQuiet&) = delete;
  BrokenPipeQuiet& operator=(const BrokenPipeQuiet&) = delete;

 private:
  sigset_t pipeSignal_{};
  sigset_t before_{};
};

class RawMidiClockPort : public MidiClockPort {
 public:
  RawMidiClockPort(std::string path, int fd, bool pipe) : path_(std::move(path)), fd_(fd), pipe_(pipe) {}
  ~RawMidiClockPort() override {
    if (fd_ >= 0) close(fd_);
  }

  bool write(const TimedMidiMessage& message) override {
    if (fd_ < 0 && !reopen()) return true;
    const BrokenPipeQuiet quiet;
    const ssize_t written = ::write(fd_, message.bytes, message.count);
    if (written >= 0 || errno == EAGAIN || errno == EINTR) return true;
    if (pipe_ && errno == EPIPE) {  // the reader has gone; the next one is waited for
      close(fd_);
      fd_ = -1;
      return true;
    }
    std::fprintf(stderr, "klopf: MIDI clock output %s: %s; no more clock\n", path_.c_str(), std::strerror(errno));
    return false;
  }

 private:
  // A named pipe opens for writing once somebody reads it.
  bool reopen() {
    if (!pipe_) return false;
    fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd_ >= 0;
  }

  std::string path_;
  int fd_;
  bool pipe_;
};

}  // namespace

std::unique_ptr<MidiClockPort> openRawMidiClockPort(const std::string& path, std::string& error) {
  struct stat status{};
  if (stat(path.c_str(), &status) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  const bool pipe = S_ISFIFO(status.st_mode);
  if (!pipe && !S_ISCHR(status.st_mode)) {
    error = "neither a MIDI device nor a named pipe";
    return nullptr;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && !(pipe && errno == ENXIO)) {  // ENXIO: a pipe nobody reads yet
    error = std::strerror(errno);
    return nullptr;
  }
  if (fd >= 0 && isatty(fd)) {  // a terminal takes the program's screen, not MIDI
    close(fd);
    error = "a terminal, not a MIDI device";
    return nullptr;
  }
  return std::make_unique<RawMidiClockPort>(path, fd, pipe);
}

}  // namespace host
