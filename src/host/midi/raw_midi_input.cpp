#include "host/midi/raw_midi_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/midi/midi_input_thread.h"
#include "host/process/file_descriptor.h"

namespace host {
namespace {

// What one wake-up reads at most, far more than a kit sends at once: a device that never runs
// dry (/dev/zero) is read a piece at a time, and the reading thread looks at its stop between
// the pieces.
constexpr std::size_t kBytesPerRead = 512;

class RawMidiInput : public MidiInput {
 public:
  RawMidiInput(std::string path, MidiBytesHandler handler) : path_(std::move(path)), handler_(std::move(handler)) {}
  ~RawMidiInput() override { thread_.reset(); }  // no read runs on the descriptors once they close

  bool open(std::string& error) {
    // Without O_NOCTTY a terminal given here could become the program's controlling terminal.
    device_.reset(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!device_.valid()) return failed(std::strerror(errno), error);
    struct stat status{};
    if (fstat(device_.get(), &status) < 0) return failed(std::strerror(errno), error);
    if (isatty(device_.get())) return failed("a terminal, not a MIDI device", error);
    if (!S_ISCHR(status.st_mode) && !S_ISFIFO(status.st_mode)) return failed("neither a MIDI device nor a named pipe", error);
    if (S_ISFIFO(status.st_mode)) {
      // Opened after the reading end, so it cannot fail for want of a reader.
      ownWriter_.reset(::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
      if (!ownWriter_.valid()) return failed(std::strerror(errno), error);
    }
    thread_ = MidiInputThread::start({pollfd{device_.get(), POLLIN, 0}},
                                     [this](std::int64_t arrival) { return readReady(arrival); }, error);
    return thread_ != nullptr;
  }

 private:
  static bool failed(const char* why, std::string& error) {
    error = why;
    return false;
  }

  MidiInputThread::ReadResult readReady(std::int64_t arrivalNanos) {
    std::array<std::uint8_t, kBytesPerRead> buffer{};
    ssize_t got = 0;
    do {
      got = read(device_.get(), buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
      handler_(buffer.data(), static_cast<std::size_t>(got), arrivalNanos);
      return static_cast<std::size_t>(got) == buffer.size() ? MidiInputThread::ReadResult::Flooded
                                                             : MidiInputThread::ReadResult::Drained;
    }
    if (got < 0 && errno == EAGAIN) return MidiInputThread::ReadResult::Drained;
    std::fprintf(stderr, "klopf: MIDI input %s: %s; no longer read\n", path_.c_str(),
                 got == 0 ? "the device has ended" : std::strerror(errno));
    return MidiInputThread::ReadResult::Ended;
  }

  std::string path_;
  MidiBytesHandler handler_;
  FileDescriptor device_;
  FileDescriptor ownWriter_;  // a named pipe's own writing end
  std::unique_ptr<MidiInputThread> thread_;
};

}  // namespace

std::unique_ptr<MidiInput> makeRawMidiInput(const std::string& path, MidiBytesHandler handler, std::string& error) {
  auto input = std::make_unique<RawMidiInput>(path, std::move(handler));
  if (!input->open(error)) return nullptr;
  return input;
}

}  // namespace host
