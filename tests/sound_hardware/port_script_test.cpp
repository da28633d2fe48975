// The port-script player drives all the sound hardware: FM drums, a DMA sample and MIDI notes
// of the example script sound at their times.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_path.h"
#include "support/audio_analysis.h"
#include "support/wav_reader.h"

namespace {

std::vector<float> Play(const std::string& midi) {
  const std::string wav = testing_support::uniqueTempPath("klopf_sound_hw_script.wav");
  const std::string command = "env -u BLASTER KLOPF_MIDI=" + midi + " " + PORTPLAY_BINARY + " " + SOUND_SCRIPT +
                              " " + wav + " > /dev/null";
  if (std::system(command.c_str()) != 0) return {};
  auto samples = testing_support::readWav(wav).samples;
  std::filesystem::remove(wav);
  return samples;
}

TEST(PortScriptTest, ExampleScriptSoundsEachDeviceAtItsTime) {
  const auto s = Play("synth");
  const auto withoutMidi = Play("none");
  ASSERT_EQ(s.size(), 1300u * 48);
  ASSERT_EQ(withoutMidi.size(), s.size());
  auto window = [&](double fromMs, double toMs) {
    return testing_support::rms(s, static_cast<std::size_t>(fromMs * 48), static_cast<std::size_t>(toMs * 48));
  };
  EXPECT_EQ(window(0, 100), 0.0);
  EXPECT_GT(window(100, 150), 0.02) << "FM bass drum and hi-hat";
  EXPECT_GT(window(250, 300), 0.02) << "FM snare";
  // The square wave's 500 Hz stands out of the FM drums' tails while the sample plays.
  EXPECT_NEAR(testing_support::dominantFrequency(s, 500 * 48, 508 * 48, 48000, 300, 1000), 500, 15);
  std::vector<float> midi(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) midi[i] = s[i] - withoutMidi[i];
  EXPECT_EQ(testing_support::rms(midi, 0, 800 * 48), 0.0) << "no MIDI before its notes";
  EXPECT_GT(testing_support::rms(midi, 800 * 48, 900 * 48), 0.02) << "MIDI drums";
}

}  // namespace
