// The PC speaker: the square wave of timer channel 2 while port 0x61's bits 0 and 1 are set.

#include <gtest/gtest.h>

#include <filesystem>

#include "devices/device_access.h"
#include "support/temp_path.h"
#include "support/audio_analysis.h"
#include "support/wav_reader.h"

namespace {

using testing_support::dominantFrequency;
using testing_support::rms;

TEST(SpeakerTest, ToneSequenceSoundsItsPitchAndStopsWhenTheBitsClear) {
  const std::string path = testing_support::uniqueTempPath("klopf_speaker_test.wav");
  {
    pc::MachineConfig config;
    config.clock = pc::ClockMode::Virtual;
    config.audio = "wav:" + path;
    devices::UseMachine(std::make_unique<pc::Machine>(config));
    // Integer division gives 2386, which sounds at about 500.08 Hz, well within the 5 Hz allowed
    // below.
    const unsigned divisor = 1193181 / 500;
    // Selects channel 2 as a square wave whose divisor comes low byte first, so the next two
    // writes must keep their order: 0x52, then 0x09.
    PortOut(0x43, 0xB6);
    PortOut(0x42, divisor & 0xFF);
    PortOut(0x42, divisor >> 8);
    // Reading the port first leaves its other bits as they were.
    PortOut(0x61, PortIn(0x61) | 3);
    DelayMs(500);
    PortOut(0x61, PortIn(0x61) & ~3);
    DelayMs(500);
    devices::UseMachine(nullptr);
  }
  const auto wav = testing_support::readWav(path);
  ASSERT_EQ(wav.sampleRate, 48000);
  ASSERT_GE(wav.samples.size(), 48000u);
  // The tone ends after 500 ms, at sample 24000. Measuring starts 0.1 s in, at sample 4800, clear
  // of the onset.
  EXPECT_NEAR(dominantFrequency(wav.samples, 4800, 19200, 48000, 100, 2000), 500, 5);
  EXPECT_GT(rms(wav.samples, 4800, 19200), 0.1);
  EXPECT_EQ(rms(wav.samples, 24000, 48000), 0.0);
  std::filesystem::remove(path);
}

TEST(SpeakerTest, OneGateBitAloneIsSilent) {
  const std::string path = testing_support::uniqueTempPath("klopf_speaker_gate.wav");
  {
    pc::MachineConfig config;
    config.clock = pc::ClockMode::Virtual;
    config.audio = "wav:" + path;
    devices::UseMachine(std::make_unique<pc::Machine>(config));
    PortOut(0x43, 0xB6);
    // The divisor is 0x0954, or 2388: about 500 Hz, plainly audible if either bit alone let it
    // through.
    PortOut(0x42, 0x54);
    PortOut(0x42, 0x09);
    // Both bits are cleared before one is set, so the two halves of the test never have them set
    // together.
    PortOut(0x61, (PortIn(0x61) & ~3) | 1);
    DelayMs(100);
    PortOut(0x61, (PortIn(0x61) & ~3) | 2);
    DelayMs(100);
    devices::UseMachine(nullptr);
  }
  const auto wav = testing_support::readWav(path);
  EXPECT_EQ(rms(wav.samples, 0, wav.samples.size()), 0.0);
  std::filesystem::remove(path);
}

}  // namespace
