// The machine on the real-time clock: who delivers the timer interrupt while the program halts,
// sleeps or computes, and that delivery waits while interrupts are disabled. The bounds are
// loose on purpose: they tell a working delivery from a missing one, not how punctual it is
// (bench_realtime_timer measures that).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "devices/device_access.h"
#include "support/quiet_machine.h"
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
    testing_support::UseQuietMachine(pc::ClockMode::Real);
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
std::atomic<int> ticksAtCountdownEnd{0};
void countdownHandler() {
  ++ticks;
  if (countdown > 0 && --countdown == 0) {
    countdownEndedAt = devices::TheMachine().now();
    ticksAtCountdownEnd = ticks.load();
  }
  PortOut(0x20, 0x20);
}

// A wait loop that says what it waits for is not woken for every tick, and the ticks still
// come one by one: the wait ends after the countdown's ticks, each stamped with its own time
// (none lost, so the countdown ends about its length in ticks after its start), and the
// program goes on from the time of the tick that ended it (loosely bounded: a loaded host
// wakes late). Told that the first ticks cannot end it, the wait sleeps through them.
TEST_F(RealtimeMachineTest, WaitUntilEndsOnTheTickThatMeetsTheCondition) {
  constexpr pc::EmuTime kPeriod = 1193 * pc::kNanosPerSecond / pc::kPitHz;
  for (const bool toldQuiet : {false, true}) {
    for (const int ms : {1, 7, 60}) {
      DisableInterrupts();
      SetIntVector(8, countdownHandler);
      const int before = ticks;
      const pc::EmuTime start = devices::TheMachine().now();
      countdown = ms;
      EnableInterrupts();
      const auto reached = [] { return countdown.load() == 0; };
      if (toldQuiet) {
        WaitUntil(reached, static_cast<std::uint32_t>(ms - 1));
      } else {
        WaitUntil(reached);
      }
      const pc::EmuTime now = devices::TheMachine().now();
      EXPECT_EQ(ticksAtCountdownEnd - before, ms) << ms << " quiet " << toldQuiet;
      EXPECT_LE(countdownEndedAt - start, (ms + 1) * kPeriod + pc::Machine::kMaxThreadLag) << ms << " quiet " << toldQuiet;
      // A tick that fell due while interrupts were disabled for the set-up comes first.
      EXPECT_GE(countdownEndedAt - start, (ms - 2) * kPeriod) << ms << " quiet " << toldQuiet;
      EXPECT_LE(now - countdownEndedAt.load(), 20 * pc::kNanosPerMs) << ms;
      EXPECT_GE(now, countdownEndedAt.load()) << ms;
    }
  }
}

// A delay holds its ticks to its end; a key that comes in between waits for the ticks before
// it, so that none of them is lost to a request still pending.
TEST_F(RealtimeMachineTest, KeyDuringADelayLosesNoTick) {
  pc::Machine& machine = devices::TheMachine();
  DisableInterrupts();
  SetIntVector(9, keyHandler);
  EnableInterrupts();
  const int before = ticks;
  std::thread typist([&machine] {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    auto guard = machine.lock();
    machine.requestInterrupt(pc::Keyboard::kInterruptLine, machine.now());
  });
  DelayMs(60);
  typist.join();
  EXPECT_EQ(keyInterrupts, 1);
  EXPECT_GE(ticks - before, 59);
}

// Busy on the host for `span`, as the program's loop is between two waits.
void Compute(std::chrono::microseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
  }
}

// What the program computes after a wait takes no emulated time, as on the virtual clock: it
// goes on at the wait's end (a delay's, or the tick's that met the condition), however long the
// host took to wake it and to come to its next access. Only a host that stalls it longer than
// a thread may trail the host moves it on; of five tries, one without such a stall is enough.
TEST_F(RealtimeMachineTest, TheProgramGoesOnAtTheEndOfItsWaitWhileItComputes) {
  pc::Machine& machine = devices::TheMachine();
  DisableInterrupts();
  SetIntVector(8, countdownHandler);
  EnableInterrupts();
  for (const bool delay : {true, false}) {
    bool exact = false;
    for (int attempt = 0; attempt < 5 && !exact; ++attempt) {
      WaitForInterrupt();  // a try the host stalled leaves the thread trailing it: a fresh start
      pc::EmuTime end = 0;
      if (delay) {
        end = machine.now() + 3 * pc::kNanosPerMs;
        DelayMs(3);
      } else {
        countdown = 3;
        WaitUntil([] { return countdown.load() == 0; }, 2);
        end = countdownEndedAt;
      }
      Compute(std::chrono::microseconds(500));
      exact = machine.now() == end;
    }
    EXPECT_TRUE(exact) << (delay ? "delay" : "wait until");
  }
}

std::atomic<pc::EmuTime> lastTickAt{0};
void timedTickHandler() {
  ++ticks;
  lastTickAt = devices::TheMachine().now();
  PortOut(0x20, 0x20);
}

// A sleeper that the host lets run only after its delay's end (here the bus lock is held across
// it) runs the ticks that fell due meanwhile, each at its own time, also those past the end,
// and still ends the delay at its time. The tries show it once the host has let a tick fall
// past the end before the sleeper ran, and not so late that the thread had to be moved on.
TEST_F(RealtimeMachineTest, ADelayThatTheHostEndsLateStillEndsAtItsTime) {
  pc::Machine& machine = devices::TheMachine();
  DisableInterrupts();
  SetIntVector(8, timedTickHandler);
  EnableInterrupts();
  bool shown = false;
  for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
    WaitForInterrupt();  // a try the host stalled leaves the thread trailing it: a fresh start
    const pc::EmuTime end = machine.now() + 10 * pc::kNanosPerMs;
    std::thread holder([&machine] {
      std::this_thread::sleep_for(std::chrono::milliseconds(7));
      auto guard = machine.lock();
      std::this_thread::sleep_for(std::chrono::microseconds(4500));
    });
    DelayMs(10);
    const bool atItsEnd = machine.now() == end;
    const bool ranPastItsEnd = lastTickAt > end;
    holder.join();
    shown = ranPastItsEnd && atItsEnd;
  }
  EXPECT_TRUE(shown);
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
  EXPECT_GE(ticks - before, 59);  // each of them counted before the key
}

}  // namespace
