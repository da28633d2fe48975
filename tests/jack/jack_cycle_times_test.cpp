// A JACK cycle's frames and times on the host's clock: a frame's time rounds down within the
// cycle, a time's frame rounds down too, before the cycle's start as well (a message due a
// moment before the cycle is in the frame before it, never in frame 0).

#include <gtest/gtest.h>

#include <cstdint>

#include "host/jack/jack_client.h"

namespace {

constexpr std::int64_t kStart = 5'000'000'000;  // the cycle's first frame, in nanoseconds
constexpr std::int64_t kPeriod = 2'666'666;     // 128 frames at 48 kHz
constexpr jack_nframes_t kFrames = 128;         // a frame: 20833.33 ns

host::JackCycle cycleOf(jack_nframes_t frames, std::int64_t periodNanos) {
  host::JackCycle cycle;
  cycle.frames = frames;
  cycle.startNanos = kStart;
  cycle.periodNanos = periodNanos;
  return cycle;
}

TEST(JackCycleTest, TheTimeOfAFrame) {
  struct Case {
    jack_nframes_t frames;
    std::int64_t period;
    jack_nframes_t offset;
    std::int64_t time;
  };
  for (const Case& c : {
           Case{kFrames, kPeriod, 0, kStart},
           Case{kFrames, kPeriod, 1, kStart + 20'833},         // 20833.33, rounded down
           Case{kFrames, kPeriod, 3, kStart + 62'499},         // 62499.98, rounded down
           Case{kFrames, kPeriod, 64, kStart + 1'333'333},
           Case{kFrames, kPeriod, 127, kStart + 2'645'832},
           Case{kFrames, kPeriod, 128, kStart + kPeriod},      // the next cycle's first
           Case{1024, 21'333'333, 1000, kStart + 20'833'333},  // a long period: no overflow
           Case{0, kPeriod, 5, kStart},                        // a cycle without frames
       }) {
    EXPECT_EQ(cycleOf(c.frames, c.period).timeOfFrame(c.offset), c.time) << "frame " << c.offset << " of " << c.frames;
  }
}

TEST(JackCycleTest, TheFrameOfATime) {
  struct Case {
    std::int64_t period;
    std::int64_t time;
    std::int64_t frame;
  };
  for (const Case& c : {
           Case{kPeriod, kStart, 0},
           Case{kPeriod, kStart + 20'833, 0},               // 0.99998 of a frame
           Case{kPeriod, kStart + 20'834, 1},
           Case{kPeriod, kStart + 1'333'332, 63},           // 63.99995
           Case{kPeriod, kStart + 1'333'333, 64},           // 64 exactly
           Case{kPeriod, kStart + kPeriod - 1, 127},
           Case{kPeriod, kStart + kPeriod, 128},            // after the cycle
           Case{kPeriod, kStart + 10'000'000'000, 480'000},  // long after it
           Case{kPeriod, kStart - 1, -1},                   // before the start: rounded down, not to 0
           Case{kPeriod, kStart - 20'833, -1},
           Case{kPeriod, kStart - 20'834, -2},
           Case{kPeriod, kStart - kPeriod, -128},
           Case{kPeriod, kStart - kPeriod - 1, -129},
           Case{0, kStart + 1'000'000, 0},                  // a cycle without a length
           Case{-kPeriod, kStart + 1'000'000, 0},
       }) {
    EXPECT_EQ(cycleOf(kFrames, c.period).frameOfTime(c.time), c.frame)
        << (c.time - kStart) << " ns from the start, period " << c.period;
  }
}

}  // namespace
