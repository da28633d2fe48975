// The hand-off points between threads: the rings and the wake-up under load (a writer and a
// reader on two threads, many values and records through a small ring, each checked as it
// comes out, so a record seen half-written or a wake-up lost fails), and their bounds.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include "host/realtime/hand_off_ring.h"
#include "host/realtime/thread_wake.h"
#include "host/realtime/timed_bytes_ring.h"

namespace {

using host::TimedBytesRing;

TEST(HandOffRingTest, ValuesComeOutInOrderAcrossThreads) {
  constexpr std::uint32_t kValues = 8'000'000;
  host::HandOffRing<std::uint32_t> ring(64);
  std::atomic<bool> failed{false};
  std::thread writer([&] {
    std::uint32_t values[50];
    for (std::uint32_t next = 0; next < kValues && !failed.load();) {
      const std::uint32_t chunk = std::min<std::uint32_t>(1 + next % 50, kValues - next);
      std::iota(values, values + chunk, next);
      const std::size_t written = ring.write(values, chunk);
      if (written == 0) std::this_thread::yield();
      next += static_cast<std::uint32_t>(written);
    }
  });
  std::uint32_t out[40];
  std::uint32_t expected = 0;
  std::size_t outOfOrder = 0;
  for (std::uint32_t turn = 0; expected < kValues && outOfOrder == 0; ++turn) {
    const std::size_t wanted = 1 + turn % 40;
    std::size_t got = 0;
    if (turn % 2 == 0) {
      got = ring.read(out, wanted);
    } else {  // as a reader that looks before it takes
      got = ring.peek(out, wanted);
      ring.drop(got);
    }
    if (got == 0) std::this_thread::yield();
    for (std::size_t i = 0; i < got; ++i, ++expected) {
      if (out[i] != expected) ++outOfOrder;
    }
  }
  failed.store(outOfOrder != 0);
  writer.join();
  EXPECT_EQ(outOfOrder, 0u);
  EXPECT_EQ(expected, kValues);
}

TEST(HandOffRingTest, TakingMoreThanItHoldsTakesWhatItHolds) {
  host::HandOffRing<int> ring(8);
  const int first[3] = {1, 2, 3};
  ASSERT_EQ(ring.write(first, 3), 3u);
  ring.drop(5);
  EXPECT_EQ(ring.readable(), 0u);
  EXPECT_EQ(ring.writable(), 8u);
  const int full[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  EXPECT_EQ(ring.write(full, 8), 8u);
  int out[8] = {};
  EXPECT_EQ(ring.read(out, 8), 8u);
  EXPECT_EQ(std::vector<int>(out, out + 8), std::vector<int>(full, full + 8));
}

// The length of record `i`: mostly a note's few bytes, now and then a long System Exclusive.
std::size_t RecordLength(std::uint32_t i) {
  if (i % 8 == 0) return 1 + (i * 7919u) % TimedBytesRing::kMaxMessage;
  return 1 + i % 3;
}
std::uint8_t RecordByte(std::uint32_t i, std::size_t at) { return static_cast<std::uint8_t>(i * 13 + at * 31); }

// The reader spins while the writer copies a long record: it would see a record published
// in parts between them.
TEST(TimedBytesRingTest, EveryRecordComesOutWholeAndInOrder) {
  constexpr std::uint32_t kRecords = 1'000'000;
  TimedBytesRing ring(4096);
  std::atomic<bool> failed{false};
  std::thread writer([&] {
    std::vector<std::uint8_t> bytes(TimedBytesRing::kMaxMessage);
    for (std::uint32_t i = 0; i < kRecords && !failed.load(); ++i) {
      const std::size_t length = RecordLength(i);
      for (std::size_t at = 0; at < length; ++at) bytes[at] = RecordByte(i, at);
      while (!ring.push(i, bytes.data(), length)) {
        if (failed.load()) return;
        std::this_thread::yield();
      }
    }
  });
  std::vector<std::uint8_t> out(TimedBytesRing::kMaxMessage);
  std::uint32_t next = 0;
  while (next < kRecords && !failed.load()) {
    std::int64_t time = 0;
    std::size_t count = 0;
    std::int64_t frontTime = 0;
    std::size_t frontCount = 0;
    const bool looked = next % 2 == 1 && ring.front(frontTime, frontCount);  // as the JACK output does
    if (!ring.pop(time, out, count)) {
      std::this_thread::yield();
      continue;
    }
    bool whole = time == next && count == RecordLength(next);
    if (looked) whole = whole && frontTime == time && frontCount == count;
    for (std::size_t at = 0; whole && at < count; ++at) whole = out[at] == RecordByte(next, at);
    if (!whole) {
      ADD_FAILURE() << "record " << next << " came out as time " << time << ", " << count << " bytes";
      failed.store(true);
    }
    ++next;
  }
  writer.join();
}

TEST(TimedBytesRingTest, WhatCannotBeWholeIsRefusedWhole) {
  const std::vector<std::uint8_t> longest(TimedBytesRing::kMaxMessage, 0x10);
  const std::vector<std::uint8_t> tooLong(TimedBytesRing::kMaxMessage + 1, 0x10);
  TimedBytesRing ring(2048);
  EXPECT_FALSE(ring.push(1, longest.data(), 0));
  EXPECT_FALSE(ring.push(1, tooLong.data(), tooLong.size()));
  EXPECT_TRUE(ring.push(2, longest.data(), longest.size()));
  EXPECT_FALSE(ring.push(3, longest.data(), longest.size())) << "a second does not fit beside the first";
  const std::uint8_t note[3] = {0x99, 36, 100};
  EXPECT_TRUE(ring.push(4, note, 3));

  std::int64_t time = 0;
  std::size_t count = 0;
  std::vector<std::uint8_t> shortOut(3);
  EXPECT_FALSE(ring.pop(time, shortOut, count)) << "a record longer than the room for it stays";
  std::vector<std::uint8_t> out(TimedBytesRing::kMaxMessage);
  ASSERT_TRUE(ring.pop(time, out, count));
  EXPECT_EQ(time, 2);
  EXPECT_EQ(count, longest.size());
  ASSERT_TRUE(ring.pop(time, shortOut, count));
  EXPECT_EQ(time, 4);
  EXPECT_EQ(shortOut, std::vector<std::uint8_t>(note, note + 3));
  EXPECT_FALSE(ring.pop(time, out, count));
}

// Two threads hand a turn back and forth: one sleeps until it is woken, the other spins and
// answers at once, so its wake-up often comes while the sleeper is between looking at the turn
// and going to sleep. A wake-up lost there would leave the turn standing until the timeout.
TEST(ThreadWakeTest, AWakeUpJustBeforeTheSleepEndsIt) {
  constexpr int kRounds = 200'000;
  constexpr auto kLost = std::chrono::seconds(10);  // far beyond any wake-up that came
  host::ThreadWake wake;
  std::atomic<int> turn{0};  // even: the sleeper's, odd: the spinner's; -1: the end
  std::thread spinner([&] {
    for (int round = 0; round < kRounds; ++round) {
      while (turn.load() != 2 * round + 1) {
        if (turn.load() < 0) return;
        std::this_thread::yield();  // at once again where it has a processor of its own
      }
      turn.store(2 * round + 2);
      wake.notify();
    }
  });
  int lost = 0;
  for (int round = 0; round < kRounds && lost == 0; ++round) {
    turn.store(2 * round + 1);
    while (turn.load() != 2 * round + 2 && lost == 0) {
      if (!wake.waitFor(kLost)) ++lost;  // the spinner answered long before
    }
  }
  turn.store(-1);
  spinner.join();
  EXPECT_EQ(lost, 0);
}

TEST(ThreadWakeTest, TellsAWakeUpFromATimeout) {
  host::ThreadWake wake;
  EXPECT_FALSE(wake.waitFor(std::chrono::milliseconds(1)));
  wake.notify();
  wake.notify();
  EXPECT_TRUE(wake.waitFor(std::chrono::milliseconds(1)));
  EXPECT_FALSE(wake.waitFor(std::chrono::milliseconds(1))) << "one wake-up answers all given before it";
}

}  // namespace
