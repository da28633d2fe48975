// The machine on the real-time clock: who delivers the timer interrupt while the program halts,
// sleeps or computes, and that delivery waits while interrupts are disabled. The bounds are
// loose on purpose: they tell a working delivery from a missing one, not how punctual it is
// (bench_realtime_timer measures that).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "devices/device_access.h"
#include "pc/keyboard.h"

namespace {

std::atomic<int> ticks{0};
std::atomic<int> keyInterrupts{0};
void countingHandler() {
  ++ticks;
  PortOut(0x20, 0x20);
}
void keyHandler() {
  ++keyInterrupts;
  PortOut(0x20, 0x20);
}

class RealtimeMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::MachineConfig config;
    config.clock = pc::ClockMode::Real;
    config.audio = "null";
    devices::UseMachine(std::make_unique<pc::Machine>(config));
    ticks = 0;
    keyInterrupts = 0;
    DisableInterrupts();
    SetIntVector(8, countingHandler);
    PortOut(0x40, 0xA9);  // 1193: about 1 kHz
    PortOut(0x40, 0x04);
    EnableInterrupts();
    while (ticks < 2) WaitForInterrupt();
  }
  void TearDown() override { devices::UseMachine(nullptr); }
};

TEST_F(RealtimeMachineTest, ComputingProgramStillGetsItsTicks) {
  const int before = ticks;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (std::chrono::steady_clock::now() < end) {
  }
  EXPECT_GE(ticks - before, 10);
}

TEST_F(RealtimeMachineTest, DelayWithInterruptsEnabledGetsItsTicks) {
  const int before = ticks;
  DelayMs(50);
  EXPECT_GE(ticks - before, 10);
}

TEST_F(RealtimeMachineTest, DisabledInterruptsHoldDeliveryUntilEnabled) {
  DisableInterrupts();
  const int before = ticks;
  DelayMs(20);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
  while (std::chrono::steady_clock::now() < end) {
  }
  EXPECT_EQ(ticks, before);
  EnableInterrupts();
  WaitForInterrupt();
  EXPECT_GT(ticks, before);
}

TEST_F(RealtimeMachineTest, RequestFromAnotherThreadEndsTheHalt) {
  DisableInterrupts();
  SetIntVector(9, keyHandler);
  PortOut(0x21, 0x01);  // the timer line masked: only the key can end the halt
  EnableInterrupts();
  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pc::Machine& machine = devices::TheMachine();
    auto guard = machine.lock();
    machine.requestInterrupt(pc::Keyboard::kInterruptLine, machine.now());
  });
  WaitForInterrupt();
  typist.join();
  EXPECT_EQ(keyInterrupts, 1);
}

std::atomic<int> countdown{0};
std::atomic<pc::EmuTime> countdownEndedAt{0};
void countdownHandler() {
  ++ticks;
  if (countdown > 0 && --countdown == 0) countdownEndedAt = devices::TheMachine().now();
  PortOut(0x20, 0x20);
}

// A wait loop that says what it waits for is not woken for every tick, and the ticks still
// come one by one: the wait ends after the countdown's ticks, and the program goes on from
// the time of the tick that ended it (loosely bounded: a loaded host wakes late).
TEST_F(RealtimeMachineTest, WaitUntilEndsOnTheTickThatMeetsTheCondition) {
  for (const int ms : {1, 7, 60}) {
    DisableInterrupts();
    SetIntVector(8, countdownHandler);
    const int before = ticks;
    countdown = ms;
    EnableInterrupts();
    WaitUntil([] { return countdown.load() == 0; });
    const pc::EmuTime now = devices::TheMachine().now();
    EXPECT_GE(ticks - before, ms) << ms;
    EXPECT_LE(now - countdownEndedAt.load(), 20 * pc::kNanosPerMs) << ms;
    EXPECT_GE(now, countdownEndedAt.load()) << ms;
  }
}

// At rest the ticks run in batches, and the ones that fell due are all run; a key ends the
// wait at once.
TEST_F(RealtimeMachineTest, WaitForInputCountsTheTicksAndEndsOnAKey) {
  pc::Machine& machine = devices::TheMachine();
  const int before = ticks;
  const auto start = std::chrono::steady_clock::now();
  std::thread typist([&machine] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    machine.find<pc::Keyboard>()->push('k');
    auto guard = machine.lock();
    machine.requestInterrupt(pc::Keyboard::kInterruptLine, machine.now());
  });
  WaitForInput();
  const auto waited = std::chrono::steady_clock::now() - start;
  typist.join();
  EXPECT_EQ(machine.find<pc::Keyboard>()->pop(), std::optional<std::uint16_t>('k'));
  EXPECT_GE(waited, std::chrono::milliseconds(60));
  EXPECT_GE(ticks - before, 20);  // about 60, each counted (a loaded host may lose a few)
}

}  // namespace
