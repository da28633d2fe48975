// The DMA controllers as a device sees them: addresses from page and address registers (words
// on channels 4-7), terminal count with masking or auto-initialisation, read-back of the count.

#include <gtest/gtest.h>

#include "devices/device_access.h"
#include "pc/dma_controller.h"

namespace {

// Puts a machine without audible output in place for each test. UseMachine takes over the machine,
// so the two raw pointers are good only until the destructor removes it.
class DmaControllerTest : public ::testing::Test {
 protected:
  DmaControllerTest() {
    pc::MachineConfig config;
    config.clock = pc::ClockMode::Virtual;
    config.audio = "null";
    devices::UseMachine(std::make_unique<pc::Machine>(config));
    machine = &devices::TheMachine();
    dma = machine->find<pc::DmaController>();
    auto guard = machine->lock();
    for (std::uint32_t i = 0; i < pc::Memory::kSize; i += 1) machine->memory().write(i, static_cast<std::uint8_t>(i * 7 + (i >> 8)));
  }
  ~DmaControllerTest() override { devices::UseMachine(nullptr); }

  // Repeats the formula the constructor fills the memory with, so the two must change together.
  // For example, 0x1000 holds 0x10 and 0x1001 holds 0x17.
  std::uint8_t memory(std::uint32_t at) { return static_cast<std::uint8_t>(at * 7 + (at >> 8)); }
  // Plays the part of the device. The result shrinks to what the controller handed over, so a
  // transfer that ends early shows as a shorter vector.
  std::vector<std::uint8_t> read(int channel, std::size_t bytes) {
    std::vector<std::uint8_t> out(bytes);
    auto guard = machine->lock();
    out.resize(dma->read(channel, out.data(), bytes, 0));
    return out;
  }

  pc::Machine* machine;
  pc::DmaController* dma;
};

// The address runs from 0xFFFF to 0x0000 while the page register stays 1, so the second byte is
// expected from 0x10000. Of the eight bytes asked for, two come.
TEST_F(DmaControllerTest, ByteChannelWrapsInsideItsPageAndMasksItselfAtTerminalCount) {
  // Bit 2 sets the mask and the low bits name channel 1; the channel stays masked until its
  // registers are complete.
  PortOut(0x0A, 0x05);
  PortOut(0x0B, 0x49);
  PortOut(0x0C, 0);
  PortOut(0x02, 0xFF);
  PortOut(0x02, 0xFF);
  PortOut(0x83, 0x01);
  PortOut(0x03, 0x01);  // count 1: two bytes
  PortOut(0x03, 0x00);
  PortOut(0x0A, 0x01);
  EXPECT_EQ(read(1, 8), (std::vector<std::uint8_t>{memory(0x1FFFF), memory(0x10000)}));
  EXPECT_EQ(PortIn(0x08) & 0x02, 0x02) << "terminal count of channel 1";
  EXPECT_EQ(PortIn(0x08) & 0x02, 0x00) << "cleared by the read";
  EXPECT_EQ(PortIn(0x0F) & 0x02, 0x02) << "masked";
  EXPECT_TRUE(read(1, 1).empty());
}

TEST_F(DmaControllerTest, WordChannelAddressesWordsInA128KPage) {
  PortOut(0xD4, 0x05);
  PortOut(0xD6, 0x49);
  PortOut(0xD8, 0);
  PortOut(0xC4, 0x00);  // word address 0x7800 in page 2: physical 0x2F000
  PortOut(0xC4, 0x78);
  PortOut(0x8B, 0x02);
  PortOut(0xC6, 0x01);
  PortOut(0xC6, 0x00);
  PortOut(0xD4, 0x01);
  // Count 1 means two words, so four of the sixteen bytes asked for arrive.
  EXPECT_EQ(read(5, 16), (std::vector<std::uint8_t>{memory(0x2F000), memory(0x2F001), memory(0x2F002), memory(0x2F003)}));
  EXPECT_EQ(PortIn(0xD0) & 0x02, 0x02);
}

TEST_F(DmaControllerTest, AutoInitialisationStartsOverAndTheCountReadsBack) {
  PortOut(0x0A, 0x07);
  PortOut(0x0B, 0x5B);  // channel 3, auto-initialising read
  PortOut(0x0C, 0);
  PortOut(0x06, 0x00);
  PortOut(0x06, 0x40);
  PortOut(0x82, 0x03);
  PortOut(0x07, 0x02);  // three bytes a round
  PortOut(0x07, 0x00);
  PortOut(0x0A, 0x03);
  const std::uint8_t a = memory(0x34000), b = memory(0x34001), c = memory(0x34002);
  // Seven bytes are two full rounds of three and the first byte of a third.
  EXPECT_EQ(read(3, 7), (std::vector<std::uint8_t>{a, b, c, a, b, c, a}));
  // Resets the byte pointer, so that the count reads back low byte first.
  PortOut(0x0C, 0);
  EXPECT_EQ(PortIn(0x07), 0x01) << "one of three moved in this round";
  EXPECT_EQ(PortIn(0x07), 0x00);
  EXPECT_EQ(PortIn(0x0F) & 0x08, 0x00) << "still unmasked";
}

// Skipping eight of the ten bytes leaves two, although four are asked for. The read afterwards
// still begins at 0x1000, which shows that peek moved nothing.
TEST_F(DmaControllerTest, PeekShowsWhatComesWithoutMovingIt) {
  PortOut(0x0A, 0x05);
  PortOut(0x0B, 0x49);
  PortOut(0x0C, 0);
  PortOut(0x02, 0x00);
  PortOut(0x02, 0x10);
  PortOut(0x83, 0x00);
  PortOut(0x03, 0x09);
  PortOut(0x03, 0x00);
  PortOut(0x0A, 0x01);
  std::uint8_t seen[4];
  {
    // The inner block gives up the lock before read() takes it again.
    auto guard = machine->lock();
    ASSERT_EQ(dma->peek(1, 8, seen, 4), 2u) << "ten bytes in all";
  }
  EXPECT_EQ(seen[0], memory(0x1008));
  EXPECT_EQ(read(1, 3), (std::vector<std::uint8_t>{memory(0x1000), memory(0x1001), memory(0x1002)}));
}

}  // namespace
