// Sample output of the card: DMA from emulated memory at the time constant's rate, the
// end-of-transfer interrupt and its acknowledge, the speaker switch, a transfer replacing the
// one that plays.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "sound_hardware_support.h"
#include "support/audio_analysis.h"

namespace {

using sound_test::DspWrite;
using testing_support::dominantFrequency;
using testing_support::rms;

constexpr std::uint32_t kBuffer = pc::Memory::physical(0x1234, 0x0005);
constexpr std::uint8_t kTimeConstant8000Hz = 131;  // 1000000 / (256 - 131) = 8000 Hz
constexpr std::uint8_t kIrq5Vector = 0x0D;

// Written by the interrupt handler and read by the test; -1 means that no interrupt has come yet.
std::atomic<pc::EmuTime> lastInterruptAt{-1};
std::atomic<int> interrupts{0};
bool acknowledge = true;

// The read at base + 0xE acknowledges the card, and the write to port 0x20 ends the interrupt at
// the controller. Only the first can be left out, so an unacknowledged case tests the card and not
// a blocked controller.
void CardInterrupt() {
  lastInterruptAt = pc::Machine::current()->now();
  ++interrupts;
  if (acknowledge) PortIn(sound_test::kBase + 0xE);
  PortOut(0x20, 0x20);
}

void InstallInterrupt(bool ack) {
  acknowledge = ack;
  interrupts = 0;
  lastInterruptAt = -1;
  SetIntVector(kIrq5Vector, &CardInterrupt);
  PortOut(0x21, PortIn(0x21) & ~0x20);
}

void Place(const std::vector<std::uint8_t>& bytes, std::uint32_t at = kBuffer) {
  pc::Machine& machine = devices::TheMachine();
  auto guard = machine.lock();
  for (std::size_t i = 0; i < bytes.size(); ++i) machine.memory().write(at + static_cast<std::uint32_t>(i), bytes[i]);
}

// The driver's single-cycle 8-bit output; returns the emulated time of the length's last byte.
pc::EmuTime Play(std::uint16_t length, std::uint8_t timeConstant, std::uint32_t at = kBuffer) {
  // The DMA channel has to be ready before the DSP gets the last length byte, which starts the
  // output.
  sound_test::ProgramDmaChannel1(at, length);
  DspWrite(0x40);
  DspWrite(timeConstant);
  DspWrite(0x14);
  // The DSP takes the length less one, low byte first: 800 is sent as 799, the bytes 0x1F and
  // 0x03.
  DspWrite(static_cast<std::uint8_t>(length - 1));
  // Read before the last byte goes out, as this is the moment the tests measure from.
  const pc::EmuTime t = pc::Machine::current()->now();
  DspWrite(static_cast<std::uint8_t>((length - 1) >> 8));
  return t;
}

TEST(DspSampleTest, BytesComeOutAtTheTimeConstantsRateFromTheLengthsLastByte) {
  sound_test::WavMachine machine;
  std::vector<std::uint8_t> wave(800);
  for (std::size_t k = 0; k < wave.size(); ++k) {
    // Unsigned samples swing around 128, here from 28 to 228. At 8000 Hz a 500 Hz period takes 16
    // samples, so the 800 samples hold 50 whole periods.
    wave[k] = static_cast<std::uint8_t>(std::lround(128 + 100 * std::cos(2 * M_PI * 500 * k / 8000.0)));
  }
  Place(wave);
  InstallInterrupt(true);
  ASSERT_TRUE(sound_test::DspReset());
  DspWrite(0xD1);
  DelayUs(12345);  // between two output samples
  const pc::EmuTime start = Play(800, kTimeConstant8000Hz);
  DelayMs(250);
  EXPECT_EQ(lastInterruptAt.load(), start + 100 * pc::kNanosPerMs) << "800 samples at 8000 Hz";
  const auto s = machine.samples();
  const std::size_t first = pc::samplePosition(start);
  // Each sample lasts six output frames, 4800 in all.
  const std::size_t length = 800 * 48000 / 8000;
  ASSERT_GT(s.size(), first + 2 * length);
  EXPECT_EQ(rms(s, 0, first), 0.0);
  EXPECT_GT(s[first], 0.3f) << "the first sample, a cosine's peak, sounds on the sample of the last byte";
  EXPECT_NEAR(dominantFrequency(s, first, first + length, 48000, 100, 2000), 500, 1);
  EXPECT_GT(rms(s, first + length - 48, first + length), 0.1) << "still playing at the end";
  // The transfer starts between two output frames and so ends between two, which is why the
  // silence is checked one frame later.
  EXPECT_EQ(rms(s, first + length + 1, first + 2 * length), 0.0) << "and over after 800 samples";
}

struct EndCase {
  const char* name;
  std::uint8_t speakerCommand;
  bool acknowledge;
  int interrupts;
  bool audible;
};

class DspTransferEndTest : public ::testing::TestWithParam<EndCase> {};

// A hundred samples last 12.5 ms, so the 20 ms wait lets each transfer end before the next one
// starts.
TEST_P(DspTransferEndTest, InterruptsAndSpeaker) {
  const EndCase& c = GetParam();
  sound_test::WavMachine machine;
  Place(std::vector<std::uint8_t>(100, 0xE0));
  InstallInterrupt(c.acknowledge);
  ASSERT_TRUE(sound_test::DspReset());
  DspWrite(c.speakerCommand);
  for (int i = 0; i < 2; ++i) {
    Play(100, kTimeConstant8000Hz);
    DelayMs(20);
  }
  EXPECT_EQ(interrupts.load(), c.interrupts);
  const auto s = machine.samples();
  EXPECT_EQ(rms(s, 0, s.size()) > 0.1, c.audible);
}

// In the second row the first interrupt is never acknowledged, so the end of the second transfer
// adds no new one, though the sound still plays.
INSTANTIATE_TEST_SUITE_P(
    Cases, DspTransferEndTest,
    ::testing::Values(EndCase{"Acknowledged", 0xD1, true, 2, true},
                      EndCase{"UnacknowledgedBlocksTheNext", 0xD1, false, 1, true},
                      EndCase{"SpeakerOffMutesButStillInterrupts", 0xD3, true, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The sign tells the two transfers apart: 0xC0 lies above the middle value 128 and 0x40 below it.
// The second one starts 50 ms into the 100 ms of the first.
TEST(DspSampleTest, ANewTransferReplacesThePlayingOne) {
  sound_test::WavMachine machine;
  Place(std::vector<std::uint8_t>(800, 0xC0));
  // Starts 1000 bytes on, clear of the first transfer's 800.
  Place(std::vector<std::uint8_t>(400, 0x40), kBuffer + 1000);
  ASSERT_TRUE(sound_test::DspReset());
  DspWrite(0xD1);
  Play(800, kTimeConstant8000Hz);
  DelayMs(50);
  const pc::EmuTime second = Play(400, kTimeConstant8000Hz, kBuffer + 1000);
  DelayMs(200);
  const auto s = machine.samples();
  const std::size_t at = pc::samplePosition(second);
  EXPECT_GT(s[at - 10], 0.2f);
  EXPECT_LT(s[at + 10], -0.2f);
  // The 400 samples fill 2400 frames, so this is just before the end, and the silence is checked
  // from frame 2401 on.
  EXPECT_LT(s[at + 2390], -0.2f);
  EXPECT_EQ(rms(s, at + 2401, s.size()), 0.0) << "nothing of the first is left";
}

}  // namespace
