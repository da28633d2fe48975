// The interval timer and interrupt controllers as the program's millisecond timer uses them.

#include <gtest/gtest.h>

#include <atomic>

#include "devices/device_access.h"

namespace {

std::atomic<int> ticks{0};
void countingHandler() {
  ++ticks;
  PortOut(0x20, 0x20);
}
void handlerWithoutEoi() { ++ticks; }

pc::MachineConfig virtualMachine() {
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";
  return config;
}

class TimerInterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devices::UseMachine(std::make_unique<pc::Machine>(virtualMachine()));
    ticks = 0;
  }
  void TearDown() override { devices::UseMachine(nullptr); }
  pc::Machine& machine() { return devices::TheMachine(); }

  // Interrupts counted over `seconds` of emulated time, after the first one at the new rate.
  double ratePerSecond(double seconds) {
    WaitForInterrupt();
    const int start = ticks;
    const pc::EmuTime from = machine().now();
    machine().runUntil(from + static_cast<pc::EmuTime>(seconds * pc::kNanosPerSecond));
    return (ticks - start) / seconds;
  }
};

TEST_F(TimerInterruptTest, ReloadValuesSetTheInterruptRate) {
  struct Case {
    std::uint8_t low, high;
    double expected;
  };
  for (const Case c : {Case{0xA9, 0x04, 1000.15}, Case{0x00, 0x00, 18.2}}) {
    DisableInterrupts();
    SetIntVector(8, countingHandler);
    PortOut(0x40, c.low);
    PortOut(0x40, c.high);
    EnableInterrupts();
    WaitForInterrupt();  // the running period ends at the old rate
    EXPECT_NEAR(ratePerSecond(100), c.expected, 0.01) << "reload " << int(c.high * 256 + c.low);
  }
}

TEST_F(TimerInterruptTest, BiosTickRunsAtPowerOn) {
  machine().runUntil(pc::kNanosPerSecond * 10);
  EXPECT_NEAR(machine().biosTicks(), 182, 1);
}

TEST_F(TimerInterruptTest, MaskedLineIsNotDelivered) {
  SetIntVector(8, countingHandler);
  PortOut(0x21, PortIn(0x21) | 0x01);
  machine().runUntil(pc::kNanosPerSecond);
  EXPECT_EQ(ticks, 0);
  PortOut(0x21, PortIn(0x21) & ~0x01);  // the one request held while masked comes through
  EXPECT_EQ(ticks, 1);
}

TEST_F(TimerInterruptTest, NoNewRequestBeforeEndOfInterruptAndPendingOnesAreLost) {
  SetIntVector(8, handlerWithoutEoi);
  PortOut(0x40, 0xA9);
  PortOut(0x40, 0x04);
  machine().runUntil(pc::kNanosPerSecond);
  EXPECT_EQ(ticks, 1);  // the line stays in service
  PortOut(0x20, 0x0B);
  EXPECT_EQ(PortIn(0x20), 0x01);  // in-service register: line 0
  PortOut(0x20, 0x20);            // end of interrupt: of all held requests one remains
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(PortIn(0x20), 0x01);
}

TEST_F(TimerInterruptTest, DelayWithInterruptsDisabledHoldsOneRequest) {
  SetIntVector(8, countingHandler);
  PortOut(0x40, 0xA9);
  PortOut(0x40, 0x04);
  WaitForInterrupt();
  WaitForInterrupt();
  const int before = ticks;
  DisableInterrupts();
  DelayMs(14);
  EXPECT_EQ(ticks, before);
  EnableInterrupts();
  EXPECT_EQ(ticks, before + 1);
}

TEST_F(TimerInterruptTest, UnclaimedPortsFloat) {
  EXPECT_EQ(PortIn(0x2F0), 0xFF);
  PortOut(0x2F0, 0x12);  // dropped, no effect
  EXPECT_EQ(PortIn(0x2F0), 0xFF);
}

TEST_F(TimerInterruptTest, VirtualRunsAreDeterministic) {
  auto run = [&] {
    devices::UseMachine(std::make_unique<pc::Machine>(virtualMachine()));
    ticks = 0;
    SetIntVector(8, countingHandler);
    PortOut(0x40, 0x9B);
    PortOut(0x40, 0x2E);
    for (int i = 0; i < 50; ++i) DelayMs(7);
    return std::make_pair(ticks.load(), machine().now());
  };
  EXPECT_EQ(run(), run());
}

}  // namespace

namespace {

std::atomic<bool> enabledInsideHandler{false};

void handlerThatOnlyEnables() {
  ++ticks;
  EnableInterrupts();  // an STI without a CLI before: the delivery keeps the flag
  if (devices::TheMachine().interruptsEnabled()) enabledInsideHandler = true;
  PortOut(0x20, 0x20);
}

TEST_F(TimerInterruptTest, AHandlerEnablingWithoutDisablingKeepsTheDeliveryIntact) {
  SetIntVector(8, handlerThatOnlyEnables);
  PortOut(0x40, 0xA9);
  PortOut(0x40, 0x04);
  machine().runUntil(pc::kNanosPerSecond / 10);
  EXPECT_GT(ticks, 40);
  EXPECT_FALSE(enabledInsideHandler);
  EXPECT_TRUE(machine().interruptsEnabled());
}

}  // namespace
