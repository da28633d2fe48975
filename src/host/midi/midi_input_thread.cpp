#include "host/midi/midi_input_thread.h"

#include "host/realtime/thread_timeliness.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace host {

std::int64_t monotonicNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

MidiInputThread::MidiInputThread(std::vector<pollfd> descriptors, std::function<bool(std::int64_t)> readReady)
    : descriptors_(std::move(descriptors)), readReady_(std::move(readReady)), stopEvent_(eventfd(0, EFD_CLOEXEC)) {
  if (stopEvent_ < 0) throw std::runtime_error("no event descriptor for the reading thread");
  descriptors_.push_back(pollfd{stopEvent_, POLLIN, 0});
  thread_ = std::thread([this] { run(); });
}

MidiInputThread::~MidiInputThread() {
  const std::uint64_t one = 1;
  while (write(stopEvent_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  thread_.join();
  close(stopEvent_);
}

void MidiInputThread::run() {
  tuneThreadForTimeliness();  // a byte's time is taken when this thread wakes
  for (;;) {
    for (pollfd& descriptor : descriptors_) descriptor.revents = 0;
    if (poll(descriptors_.data(), descriptors_.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    const std::int64_t arrival = monotonicNanos();
    if (descriptors_.back().revents != 0) return;  // stop
    if (!readReady_(arrival)) return;
  }
}

}  // namespace host
