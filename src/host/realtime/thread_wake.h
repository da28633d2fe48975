#pragma once
// A wake-up that a real-time thread gives and a thread of ours sleeps for: a POSIX semaphore,
// whose post takes no lock and may be given from any thread at any time.

#include <semaphore.h>
#include <time.h>

#include <chrono>

namespace host {

class ThreadWake {
 public:
  ThreadWake() { sem_init(&semaphore_, 0, 0); }
  ~ThreadWake() { sem_destroy(&semaphore_); }
  ThreadWake(const ThreadWake&) = delete;
  ThreadWake& operator=(const ThreadWake&) = delete;

  void notify() { sem_post(&semaphore_); }

  // Sleeps until a notify() or the timeout; every notify() given meanwhile is used up, so one
  // wake-up answers them all.
  void waitFor(std::chrono::milliseconds timeout) {
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    const long nanos = until.tv_nsec + static_cast<long>(timeout.count() % 1000) * 1'000'000;
    until.tv_sec += static_cast<time_t>(timeout.count() / 1000) + nanos / 1'000'000'000;
    until.tv_nsec = nanos % 1'000'000'000;
    if (sem_clockwait(&semaphore_, CLOCK_MONOTONIC, &until) != 0) return;
    while (sem_trywait(&semaphore_) == 0) {
    }
  }

 private:
  sem_t semaphore_;
};

}  // namespace host
