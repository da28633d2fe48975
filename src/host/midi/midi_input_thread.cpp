/*
 * Runs the thread that waits for MIDI bytes and has the input read them. start() makes the stop
 * event and then the object, whose constructor adds that event to the polled descriptors and
 * launches run(). The destructor signals the event and joins; nothing reads the event, so it stays
 * signalled and both run() and pauseUnlessStopped() see the stop however late they look.
 */
#include "host/midi/midi_input_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/realtime/monotonic_clock.h"
#include "host/realtime/thread_timeliness.h"

namespace host {
namespace {

// After a flood: long enough to give the processor away, short beside a kit's stroke.
constexpr int kFloodPauseMs = 1;

}  // namespace

std::unique_ptr<MidiInputThread> MidiInputThread::start(std::vector<pollfd> descriptors, ReadReady readReady,
                                                        std::string& error) {
  FileDescriptor stopEvent(eventfd(0, EFD_CLOEXEC));
  if (!stopEvent.valid()) {
    error = std::string("no event descriptor for the reading thread: ") + std::strerror(errno);
    return nullptr;
  }
  // std::thread throws when no thread can be had; the destructor of the half-built object is then
  // not run, so nothing joins a thread that never began.
  try {
    return std::unique_ptr<MidiInputThread>(
        new MidiInputThread(std::move(descriptors), std::move(readReady), std::move(stopEvent)));
  } catch (const std::system_error& e) {
    error = std::string("cannot start the reading thread: ") + e.what();
    return nullptr;
  }
}

MidiInputThread::MidiInputThread(std::vector<pollfd> descriptors, ReadReady readReady, FileDescriptor stopEvent)
    : descriptors_(std::move(descriptors)), readReady_(std::move(readReady)), stopEvent_(std::move(stopEvent)) {
  // The stop event must stay last, since run() finds it with back().
  descriptors_.push_back(pollfd{stopEvent_.get(), POLLIN, 0});
  thread_ = std::thread([this] { run(); });
}

MidiInputThread::~MidiInputThread() {
  const std::uint64_t one = 1;
  while (write(stopEvent_.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
  thread_.join();
}

bool MidiInputThread::pauseUnlessStopped() {
  pollfd stop{stopEvent_.get(), POLLIN, 0};
  for (;;) {
    const int ready = poll(&stop, 1, kFloodPauseMs);
    // Zero means the pause ran out; a positive count means the stop event is signalled.
    if (ready >= 0) return ready == 0;
    if (errno != EINTR) return false;
  }
}

void MidiInputThread::run() {
  tuneThreadForTimeliness();  // a byte's time is taken when this thread wakes
  bool flooded = false;
  for (;;) {
    if (flooded && !pauseUnlessStopped()) return;
    for (pollfd& descriptor : descriptors_) descriptor.revents = 0;
    // After a flood poll() only looks, as more may wait that no descriptor shows. With the raw
    // input's share of 512, 1300 waiting bytes are read as 512 and 512 (Flooded), then 276
    // (Drained), and the thread sleeps without limit again.
    if (poll(descriptors_.data(), descriptors_.size(), flooded ? 0 : -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    const std::int64_t arrival = monotonicNanos();
    if (descriptors_.back().revents != 0) return;  // stop
    const ReadResult result = readReady_(arrival);
    if (result == ReadResult::Ended) return;
    flooded = result == ReadResult::Flooded;
  }
}

}  // namespace host
