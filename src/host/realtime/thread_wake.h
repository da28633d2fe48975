#pragma once
// A wake-up that a real-time thread gives and a thread of ours sleeps for: a POSIX semaphore,
// whose post takes no lock and may be given from any thread at any time. A notify() is never
// lost: one given before the sleep begins ends it at once.

#include <semaphore.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "host/realtime/monotonic_clock.h"

namespace host {

class ThreadWake {
 public:
  ThreadWake() { sem_init(&semaphore_, 0, 0); }
  ~ThreadWake() { sem_destroy(&semaphore_); }
  ThreadWake(const ThreadWake&) = delete;
  ThreadWake& operator=(const ThreadWake&) = delete;

  void notify() { sem_post(&semaphore_); }

  // Sleeps until a notify() or the timeout; every notify() given meanwhile is used up, so one
  // wake-up answers them all. True when a notify() ended it, false when the timeout did.
  bool waitFor(std::chrono::milliseconds timeout) {
    const std::int64_t end = monotonicNanos() + std::chrono::nanoseconds(timeout).count();
    const timespec until{static_cast<time_t>(end / 1'000'000'000), static_cast<long>(end % 1'000'000'000)};
    while (sem_clockwait(&semaphore_, CLOCK_MONOTONIC, &until) != 0) {
      if (errno != EINTR) return false;
    }
    while (sem_trywait(&semaphore_) == 0) {
    }
    return true;
  }

 private:
  sem_t semaphore_;
};

}  // namespace host
