// The FM chip's rhythm section after the program's set-up: which drum each bit of register
// 0xBD strikes, and that 0x20 releases it so that the same code strikes again.

#include <gtest/gtest.h>

#include "sound_hardware_support.h"
#include "support/audio_analysis.h"

namespace {

using testing_support::energyBelow;
using testing_support::onsets;
using testing_support::rms;

constexpr std::size_t kRate = 48000;

void FmWrite(std::uint8_t reg, std::uint8_t value) {
  PortOut(0x388, reg);
  PortOut(0x389, value);
}

// Clears the chip and programs bass drum, snare and hi-hat as the program does at start.
void FmRhythmSetUp() {
  for (int reg = 0; reg <= 0xFF; ++reg) FmWrite(static_cast<std::uint8_t>(reg), 0);
  const std::uint8_t writes[][2] = {
      {0x01, 0x20}, {0x31, 0x00}, {0x51, 0x00}, {0x71, 0xD8}, {0x91, 0x46}, {0xF1, 0x02}, {0xA7, 0x00},
      {0xB7, 0x02}, {0x34, 0x00}, {0x54, 0x00}, {0x74, 0xF8}, {0x94, 0xD6}, {0xF4, 0x00}, {0xA7, 0x00},
      {0xB7, 0x02}, {0x30, 0x00}, {0x50, 0x00}, {0x70, 0xA6}, {0x90, 0x46}, {0xF0, 0x00}, {0x33, 0x02},
      {0x53, 0x00}, {0x73, 0xA8}, {0x93, 0x42}, {0xF3, 0x00}, {0xA6, 0xFF}, {0xB6, 0x04}};
  for (const auto& w : writes) FmWrite(w[0], w[1]);
}

struct DrumCase {
  const char* name;
  std::uint8_t code;
  double bandHz;
  bool belowBand;   // whether most of the energy lies below or above bandHz
  double minShare;  // at least this share of it
};

class FmDrumTest : public ::testing::TestWithParam<DrumCase> {};

TEST_P(FmDrumTest, StrokeSoundsInItsBandFromItsWriteOn) {
  const DrumCase& c = GetParam();
  sound_test::WavMachine machine;
  FmRhythmSetUp();
  DelayMs(100);
  FmWrite(0xBD, c.code);
  const std::size_t strike = pc::samplePosition(machine.now());
  DelayMs(80);
  FmWrite(0xBD, 0x20);
  DelayMs(900);
  const auto s = machine.samples();
  ASSERT_GE(s.size(), strike + kRate / 2);
  EXPECT_EQ(rms(s, 0, strike), 0.0) << "silent before the stroke";
  const std::size_t end = strike + kRate / 10;
  EXPECT_GT(rms(s, strike, end), 0.02);
  const double below = energyBelow(s, strike, end, kRate, c.bandHz);
  EXPECT_GE(c.belowBand ? below : 1 - below, c.minShare);
}

INSTANTIATE_TEST_SUITE_P(Drums, FmDrumTest,
                         ::testing::Values(DrumCase{"BassDrum", 0x30, 200, true, 0.8},
                                           DrumCase{"HiHat", 0x21, 5000, false, 0.55}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FmRhythmTest, ReleaseLetsTheSameCodeStrikeAgain) {
  sound_test::WavMachine machine;
  FmRhythmSetUp();
  std::vector<std::size_t> strikes;
  for (int i = 0; i < 3; ++i) {
    DelayMs(100);
    FmWrite(0xBD, 0x21);
    strikes.push_back(pc::samplePosition(machine.now()));
    DelayMs(80);
    FmWrite(0xBD, 0x20);
    DelayMs(320);
  }
  // Held without a release, the hi-hat decays to its sustain and a rewrite strikes nothing.
  FmWrite(0xBD, 0x21);
  DelayMs(400);
  const std::size_t held = pc::samplePosition(machine.now());
  FmWrite(0xBD, 0x21);
  DelayMs(300);
  const auto s = machine.samples();
  for (std::size_t at : strikes) {
    EXPECT_GT(rms(s, at, at + 2400), 4 * rms(s, at + 14400, at + 16800)) << "struck at " << at << ", then released";
  }
  EXPECT_LT(rms(s, held, held + 2400), 1.5 * rms(s, held - 2400, held)) << "a held key is not struck again";
}

}  // namespace
