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

}  // namespace
