#pragma once
// The reading thread of a MIDI input: it sleeps in poll() on the input's descriptors and on a
// stop event of its own, and after every wake hands the moment of the wake (CLOCK_MONOTONIC
// nanoseconds, taken before anything is read) to the input, which reads what is there. The
// input owns the thread as its last member, so the thread ends before the descriptors close.

#include <poll.h>

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace host {

class MidiInputThread {
 public:
  // `readReady`: reads what the descriptors hold; false ends the reading (the device is gone).
  MidiInputThread(std::vector<pollfd> descriptors, std::function<bool(std::int64_t arrivalNanos)> readReady);
  // Stops the thread and waits for it: no call of `readReady` runs after it returns.
  ~MidiInputThread();
  MidiInputThread(const MidiInputThread&) = delete;
  MidiInputThread& operator=(const MidiInputThread&) = delete;

 private:
  void run();

  std::vector<pollfd> descriptors_;
  std::function<bool(std::int64_t)> readReady_;
  int stopEvent_;
  std::thread thread_;
};

// The host's monotonic clock in nanoseconds, as MidiBytesHandler stamps the bytes.
std::int64_t monotonicNanos();

}  // namespace host
