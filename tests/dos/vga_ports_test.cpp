// The VGA colour table and retrace status as the program reaches them through its ports.

#include <vector>

#include "dos/bios_video.h"
#include "pc/vga.h"
#include "virtual_machine.h"

namespace {

using VgaPortsTest = VirtualMachineTest;

std::vector<std::uint8_t> readColours(std::uint8_t first, int count) {
  PortOut(0x3C7, first);
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 3 * count; ++i) bytes.push_back(PortIn(0x3C9));
  return bytes;
}

TEST_F(VgaPortsTest, ModeSetLoadsTheStandardTextColours) {
  dos::SetVideoMode(3);
  EXPECT_EQ(readColours(0, 2), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 42}));      // black, blue
  EXPECT_EQ(readColours(6, 1), (std::vector<std::uint8_t>{42, 21, 0}));              // brown
  EXPECT_EQ(readColours(14, 2), (std::vector<std::uint8_t>{63, 63, 21, 63, 63, 63}));  // yellow, white
}

TEST_F(VgaPortsTest, WritesRunOnThroughTheEntriesAndModeSetRestoresThem) {
  PortOut(0x3C8, 7);
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 0xFF};
  for (auto b : bytes) PortOut(0x3C9, b);
  EXPECT_EQ(readColours(7, 2), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 63}));  // 6 bits kept
  dos::SetVideoMode(3);
  EXPECT_EQ(readColours(7, 1), (std::vector<std::uint8_t>{42, 42, 42}));
}

TEST_F(VgaPortsTest, ReadingAllEntriesWrapsToTheFirst) {
  readColours(0, 256);
  EXPECT_EQ(PortIn(0x3C9), 0);  // entry 0 again, red
}

// The program's wait for the next retrace: bit 3 clear, then set; returns the reads it took.
int waitVerticalRetrace() {
  int reads = 1;
  while (PortIn(0x3DA) & 0x08) ++reads;
  ++reads;
  while (!(PortIn(0x3DA) & 0x08)) ++reads;
  return reads;
}

TEST_F(VgaPortsTest, InVirtualTimeEachRetraceWaitEndsAfterTheNextEdges) {
  waitVerticalRetrace();
  for (int frame = 0; frame < 63; ++frame) EXPECT_LE(waitVerticalRetrace(), 3);
}

TEST_F(VgaPortsTest, InRealTimeTheRetraceFollowsTheClockSeventyTimesASecond) {
  pc::PortBus bus;
  pc::Vga vga(bus, false);
  EXPECT_EQ(vga.readPort(0x3DA, 0) & 0x08, 0x08);
  EXPECT_EQ(vga.readPort(0x3DA, pc::Vga::kRetraceLength) & 0x08, 0);
  EXPECT_EQ(vga.readPort(0x3DA, pc::kNanosPerSecond / 70 - 1) & 0x08, 0);
  EXPECT_EQ(vga.readPort(0x3DA, pc::kNanosPerSecond / 70 + 10) & 0x08, 0x08);
}

}  // namespace
