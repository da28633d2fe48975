#pragma once
// The reading thread of a MIDI input: it sleeps in poll() on the input's descriptors and on a
// stop event of its own, and after every wake hands the moment of the wake (CLOCK_MONOTONIC
// nanoseconds, taken before anything is read) to the input, which reads a bounded share of
// what is there. The stop is looked at before every read, so an input that never runs dry
// (/dev/zero, a runaway writer) still stops at once; and a read that took its whole share is a
// flood no kit sends, after which the thread pauses a moment, so that at its real-time
// priority it does not keep a processor from the program's other threads. The input stops the
// thread in its destructor, before anything the reading uses goes.

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/process/file_descriptor.h"

namespace host {

class MidiInputThread {
 public:
  // What one read found: all there was (the descriptors tell when there is more), as much as
  // one read may take (more may wait, also where no descriptor shows it: read again after the
  // pause), or the end of the reading (the device is gone).
  enum class ReadResult { Drained, Flooded, Ended };
  using ReadReady = std::function<ReadResult(std::int64_t arrivalNanos)>;

  // Starts the thread; nullptr with the reason in `error` when it cannot have its stop event.
  static std::unique_ptr<MidiInputThread> start(std::vector<pollfd> descriptors, ReadReady readReady,
                                                std::string& error);
  // Stops the thread and waits for it: no call of `readReady` runs after it returns.
  ~MidiInputThread();
  MidiInputThread(const MidiInputThread&) = delete;
  MidiInputThread& operator=(const MidiInputThread&) = delete;

 private:
  MidiInputThread(std::vector<pollfd> descriptors, ReadReady readReady, FileDescriptor stopEvent);
  void run();
  // Sleeps a moment, unless the stop comes first (false).
  bool pauseUnlessStopped();

  std::vector<pollfd> descriptors_;
  ReadReady readReady_;
  FileDescriptor stopEvent_;
  std::thread thread_;
};

}  // namespace host
