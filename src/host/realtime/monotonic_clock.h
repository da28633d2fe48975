#pragma once
// The host's monotonic clock (CLOCK_MONOTONIC, which std::chrono::steady_clock reads too) in
// nanoseconds: the one clock on which the threads stamp what they hand each other (a MIDI
// byte's arrival, a JACK cycle's start) and on which the emulated PC's real time runs.

#include <time.h>

#include <cstdint>

namespace host {

inline std::int64_t monotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace host
