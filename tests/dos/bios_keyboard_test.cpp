// The BIOS keyboard: one buffer of 15 keystrokes for every reader, and its interrupt.

#include "dos/bios_keyboard.h"
#include "virtual_machine.h"

namespace {

using BiosKeyboardTest = VirtualMachineTest;

TEST_F(BiosKeyboardTest, HoldsFifteenKeysInOrderAndDropsMore) {
  // Each key differs, from 0x3B00 to 0x4900, so the reads below also prove the order. The
  // sixteenth key is refused without displacing an earlier one.
  for (std::uint16_t i = 0; i < 15; ++i) EXPECT_TRUE(dos::StuffKey(0x3B00 + (i << 8)));
  EXPECT_FALSE(dos::StuffKey(0x011B));
  EXPECT_TRUE(dos::KeyWaiting());
  for (std::uint16_t i = 0; i < 15; ++i) EXPECT_EQ(dos::ReadKey(), 0x3B00 + (i << 8));
  EXPECT_FALSE(dos::KeyWaiting());
}

TEST_F(BiosKeyboardTest, TheKeyboardInterruptIsAcknowledgedSoTheNextOneComesThrough) {
  pc::Machine& machine = devices::TheMachine();
  // One round would not be enough: an interrupt that is never acknowledged stays in service and
  // holds back the next one on its line.
  for (int key = 0; key < 3; ++key) {
    const auto delivered = machine.interruptsDelivered();
    {
      // The lock ends with this block, so it is not held during the wait.
      auto guard = machine.lock();
      machine.requestInterrupt(pc::Keyboard::kInterruptLine, machine.now());
    }
    WaitForInterrupt();
    EXPECT_EQ(machine.interruptsDelivered(), delivered + 1) << key;
  }
  PortOut(0x20, 0x0B);  // the in-service register is read next: nothing left in service
  EXPECT_EQ(PortIn(0x20), 0);
}

TEST_F(BiosKeyboardTest, MouseEventsQueueAndTheStateFollowsThem) {
  dos::StuffMouseEvent({dos::MouseEvent::Kind::Down, 10, 5, 1, false});
  dos::StuffMouseEvent({dos::MouseEvent::Kind::Move, 12, 5, 1, false});
  // The state already shows the newest event, column 12, while both events are still unread in the
  // queue.
  EXPECT_EQ(dos::MouseState().column, 12);
  EXPECT_EQ(dos::MouseState().buttons, 1);
  EXPECT_EQ(dos::ReadMouseEvent()->kind, dos::MouseEvent::Kind::Down);
  EXPECT_EQ(dos::ReadMouseEvent()->kind, dos::MouseEvent::Kind::Move);
  EXPECT_FALSE(dos::ReadMouseEvent().has_value());
}

}  // namespace
