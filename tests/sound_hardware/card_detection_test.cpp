// The card is found by the program's detection sequence: a reset probe per base port, then
// one-sample transfers whose interrupt tells the line and the DMA channel (on DSP 4 also the
// 16-bit one), with the handler hooked on the probed vectors and the controllers unmasked.

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>

#include "sound_hardware_support.h"

namespace {

// Marks a line or channel as not found; it lies outside every IRQ and DMA number tried here.
constexpr std::uint8_t kNone = 0xFF;
constexpr std::uint32_t kProbeBuffer = 0x2F000;
// The vectors of IRQ 2, 5, 7 and 10, in that order.
constexpr std::uint8_t kProbeVectors[] = {0x0A, 0x0D, 0x0F, 0x72};

// State shared by the detection steps and the interrupt handler. The handler writes irq and
// transfer while the detection code runs, hence the atomics.
struct Detected {
  std::uint16_t port = 0x210;
  std::atomic<std::uint8_t> irq{kNone};
  std::uint8_t dma8 = kNone, dma16 = kNone, major = 0, minor = 0;
  std::atomic<int> transfer{0};
};
Detected detected;

void ProbeInterrupt() {
  PortIn(detected.port + 0xE);
  PortIn(detected.port + 0xF);
  detected.transfer = 0;
  if (detected.irq == kNone) {
    PortOut(0xA0, 0x0B);
    if (PortIn(0xA0) != 0) {
      detected.irq = 10;
    } else {
      PortOut(0x20, 0x0B);
      const std::uint8_t inService = PortIn(0x20);
      std::uint8_t line = 0;
      for (std::uint8_t bit = 0; bit < 8; ++bit) {
        if (inService & (1u << bit)) line = bit;
      }
      detected.irq = line;
    }
  }
  // IRQ 10 passes through both controllers, so both need an end-of-interrupt; the other lines need
  // just the first one's.
  if (detected.irq == 10) PortOut(0xA0, 0x20);
  PortOut(0x20, 0x20);
}

// Waits without a limit for the DSP to take a byte, so port must already hold a base address where
// a card has answered.
void Write(std::uint8_t value) {
  while (PortIn(detected.port + 0xC) & 0x80) {
  }
  PortOut(detected.port + 0xC, value);
}

std::uint8_t Read() {
  while (!(PortIn(detected.port + 0xE) & 0x80)) {
  }
  return PortIn(detected.port + 0xA);
}

// The port reads serve as short delays around the reset pulse. The DSP's answer byte is not
// fetched here.
void ResetShort() {
  PortOut(detected.port + 6, 1);
  for (int i = 0; i < 4; ++i) PortIn(detected.port + 6);
  PortOut(detected.port + 6, 0);
  for (int i = 0; i < 4; ++i) PortIn(detected.port + 6);
}

// Programs the DMA channel first and the DSP after it, so that data is ready when the DSP asks.
// Both take length as a count of one less than the items moved, so 1 asks for two.
void StartTransfer(std::uint16_t rate, std::uint16_t length, bool sixteenBit) {
  const std::uint8_t channel = sixteenBit ? detected.dma16 : detected.dma8;
  if (sixteenBit && channel == kNone) {
    detected.transfer = 0xFFFF;
    return;
  }
  std::uint16_t address = kProbeBuffer & 0xFFFF;
  // The 16-bit channels count in words: offset 0xF000 becomes 0x7800.
  if (sixteenBit) address >>= 1;
  const bool low = channel < 4;
  const std::uint16_t mask = low ? 0x0A : 0xD4, mode = low ? 0x0B : 0xD6, flipFlop = low ? 0x0C : 0xD8;
  // Channel 1 gives address port 0x02 and count port 0x03; channel 5 gives 0xC4 and 0xC6.
  const std::uint16_t addressPort = low ? channel * 2 : 0xC0 + (channel - 4) * 4;
  const std::uint16_t countPort = addressPort + (low ? 1 : 2);
  const std::uint16_t pages[] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};
  PortOut(mask, (channel & 3) + 4);
  PortOut(mode, 0x48 + (channel & 3));
  // Resets the byte pointer, so that the next write is taken as the low byte.
  PortOut(flipFlop, 0);
  PortOut(addressPort, address & 0xFF);
  PortOut(addressPort, address >> 8);
  PortOut(pages[channel], (kProbeBuffer >> 16) & 0xFF);
  PortOut(flipFlop, 0);
  PortOut(countPort, length & 0xFF);
  PortOut(countPort, length >> 8);
  PortOut(mask, channel & 3);
  // DSP 4 takes the rate itself, high byte first, and a mode byte after the command. Older ones
  // take a time constant: for 16000 Hz, 1000000 / 16000 is 62 in integers, which gives 194.
  if (detected.major >= 4) {
    Write(0x42);
    Write(rate >> 8);
    Write(rate & 0xFF);
    Write(sixteenBit ? 0xB2 : 0xC2);
    Write(sixteenBit ? 0x10 : 0x00);
  } else {
    Write(0x40);
    Write(static_cast<std::uint8_t>(256 - 1000000 / rate));
    if (detected.major == 3) {
      PortOut(detected.port + 4, 0x0E);
      PortOut(detected.port + 5, PortIn(detected.port + 5) & ~0x02);
    }
    Write(0x14);
  }
  Write(length & 0xFF);
  Write(length >> 8);
  detected.transfer = 1;
}

// Two samples at 16000 Hz last 0.125 ms, so 2 ms leaves ample time for the interrupt.
void ProbePause() { DelayMs(2); }

// Tries one channel after another until a transfer raises an interrupt, which shows the channel
// and the line at once. The handlers are hooked before the lines are unmasked and taken out after
// the masks are restored, so no unmasked line meets a foreign handler.
void DetectIrqAndDma() {
  InterruptHandler saved[4];
  for (int i = 0; i < 4; ++i) {
    saved[i] = GetIntVector(kProbeVectors[i]);
    SetIntVector(kProbeVectors[i], &ProbeInterrupt);
  }
  const std::uint8_t master = PortIn(0x21), slave = PortIn(0xA1);
  PortOut(0x21, master & 0x5B);
  PortOut(0xA1, slave & 0xFB);
  detected.irq = kNone;
  for (detected.dma8 = 1;; ++detected.dma8) {
    // Skips channel 2, the floppy controller's, so the channels tried are 1 and 3.
    if (detected.dma8 == 2) detected.dma8 = 3;
    if (detected.dma8 == 4) {
      detected.dma8 = kNone;
      break;
    }
    // Ends the transfer that the previous round may have left waiting on a wrong channel.
    ResetShort();
    StartTransfer(16000, 1, false);
    ProbePause();
    if (detected.irq != kNone) break;
  }
  if (detected.dma8 != kNone && detected.major == 4) {
    // irq doubles as the sign that an interrupt came, so it is cleared for the 16-bit search and
    // put back if channels 5 to 7 all stay silent.
    const std::uint8_t irq8 = detected.irq;
    detected.irq = kNone;
    for (detected.dma16 = 5;; ++detected.dma16) {
      if (detected.dma16 == 8) {
        detected.dma16 = kNone;
        detected.irq = irq8;
        break;
      }
      ResetShort();
      StartTransfer(15000, 1, true);
      ProbePause();
      if (detected.irq != kNone) break;
    }
  }
  PortOut(0xA1, slave);
  PortOut(0x21, master);
  for (int i = 0; i < 4; ++i) SetIntVector(kProbeVectors[i], saved[i]);
  ResetShort();
}

// Stops at the first base port that answers a reset with 0xAA. If none does, major is returned as
// the caller left it, so it has to be zero beforehand.
std::uint8_t DetectSoundBlaster() {
  detected.irq = kNone;
  for (std::uint16_t base = 0x210; base <= 0x280; base += 0x10) {
    PortOut(base + 6, 1);
    DelayUs(10);
    PortOut(base + 6, 0);
    DelayUs(100);
    PortIn(base + 0xE);
    if (PortIn(base + 0xA) != 0xAA) continue;
    detected.port = base;
    while (PortIn(base + 0xE) & 0x80) PortIn(base + 0xA);
    Write(0xE1);
    detected.major = Read();
    detected.minor = Read();
    DetectIrqAndDma();
    return detected.major;
  }
  return detected.major;
}

struct DetectionCase {
  const char* blaster;
  std::uint8_t major, minor;
  std::uint16_t port;
  std::uint8_t irq, dma8, dma16;
};

class CardDetectionTest : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(CardDetectionTest, FindsTheCardAsConfigured) {
  const DetectionCase& c = GetParam();
  sound_test::WavMachine machine({{std::string("BLASTER"), std::string(c.blaster)}});
  // Kept to check at the end that the detection left both interrupt masks as it found them.
  const std::uint8_t masks[] = {PortIn(0x21), PortIn(0xA1)};
  // detected is global and carries over from case to case, so it is reset here; irq is reset by
  // the detection.
  detected.port = 0x210;
  detected.dma8 = detected.dma16 = kNone;
  detected.major = detected.minor = 0;
  EXPECT_EQ(DetectSoundBlaster(), c.major);
  EXPECT_EQ(detected.minor, c.minor);
  if (c.major != 0) {
    EXPECT_EQ(detected.port, c.port);
    EXPECT_EQ(detected.irq.load(), c.irq);
    EXPECT_EQ(detected.dma8, c.dma8);
    EXPECT_EQ(detected.dma16, c.dma16);
  }
  EXPECT_EQ(PortIn(0x21), masks[0]);
  EXPECT_EQ(PortIn(0xA1), masks[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Blaster, CardDetectionTest,
    ::testing::Values(DetectionCase{"A220 I5 D1 H5 T6", 4, 5, 0x220, 5, 1, 5},
                      DetectionCase{"A240 I7 D3 T4", 3, 2, 0x240, 7, 3, kNone},
                      DetectionCase{"a220 i10 d1 h6 t6", 4, 5, 0x220, 10, 1, 6},
                      DetectionCase{"A280 I2 D1 T1", 1, 5, 0x280, 2, 1, kNone},
                      DetectionCase{"A230 I7 D1 T3", 2, 1, 0x230, 7, 1, kNone},
                      DetectionCase{"none", 0, 0, 0, 0, 0, 0}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "A240 I7 D3 T4" becomes
      // "A240_I7_D3_T4".
      std::string name = info.param.blaster;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
