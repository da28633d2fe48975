// The sample and MIDI sound modes make audible steps at the right times: samples by DMA on the
// card, samples through the PC speaker, and MIDI notes on the built-in synthesizer.

#include <cstdlib>
#include <string>
#include <vector>

#include "config/start_settings.h"
#include "devices/device_access.h"
#include "program_test_support.h"
#include "sound/card_voice_outputs.h"
#include "sound/midi_output.h"
#include "sound/play_voice.h"
#include "sound/premixed_voices.h"
#include "sound/sound_mode.h"
#include "sound/voc_output.h"
#include "support/audio_analysis.h"
#include "support/wav_reader.h"

namespace {

// Plays three steps through one sound mode, records the machine's audio to a WAV file and compares
// what is heard with the times at which the steps were started. The machine lives in an inner
// block, so the file is read only after the machine is gone, while the step times outlive it in a
// vector. The analysis then matches the onsets with those times in order and compares the
// low-frequency energy of the first two steps.
struct ModeCase {
  std::int16_t mode;
  const char* name;
};

class SampleAndMidiModesTest : public testing::TestWithParam<ModeCase> {};

// The machine's clock counts nanoseconds, so 50,000,000 becomes 50.0.
double NowMs() { return static_cast<double>(devices::TheMachine().now()) / 1e6; }

TEST_P(SampleAndMidiModesTest, StepsSoundOnTheirTimes) {
  const ModeCase c = GetParam();
  program_test::ScratchDir dir;
  const std::string wav = dir.file("out.wav");
  ::setenv("BLASTER", "A220 I5 D1 H5 T6", 1);
  ::setenv("KLOPF_MIDI", "synth", 1);
  std::vector<double> stepMs;
  {
    program_test::TracedMachine machine("wav:" + wav);
    StartSettings.SbPort = 0x220;
    StartSettings.SbDma = 1;
    StartSettings.SpeakerVocDelay = 200;
    StartSettings.MidiNoteBass = 35;
    StartSettings.MidiNoteSnare = 38;
    StartSettings.MidiNoteHiHat = 42;
    InstallCardVoiceOutputs();
    SoundMode = c.mode;
    const std::string data = KLOPF_DATA_DIR;
    if (c.mode == smVoc) VocStart();
    if (c.mode == smMidi) {
      ASSERT_TRUE(MidiStart(StartSettings.SbPort));
    }
    if (c.mode != smMidi) LoadVoices(data + "/Bass.voc", data + "/Snare.voc", data + "/HiHat.voc");

    DelayMs(50);
    for (const char* marks : {"B  ", " SX", "BSX"}) {
      stepMs.push_back(NowMs());
      PlayVoice(marks[0], marks[1], marks[2]);
      // Waits only for what PlayVoice left of the 900 ms, so the step starts stay evenly spaced:
      // after a call of 80 ms the delay is 820. PlayVoice has to take less than 900 ms, because a
      // negative difference has no valid conversion to unsigned.
      DelayMs(static_cast<unsigned>(stepMs.back() + 900 - NowMs()));
    }
    devices::TheMachine().finishAudio();
  }
  ::unsetenv("BLASTER");
  ::unsetenv("KLOPF_MIDI");

  const testing_support::Wav audio = testing_support::readWav(wav);
  const std::vector<std::size_t> found = testing_support::onsets(audio.samples, 0.02f, audio.sampleRate / 10);
  // Stops here on a different count, since the loop below uses the index of an onset for stepMs
  // too.
  ASSERT_EQ(found.size(), stepMs.size()) << c.name;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const double ms = 1000.0 * static_cast<double>(found[i]) / audio.sampleRate;
    EXPECT_NEAR(ms, stepMs[i], 3.0) << c.name << " step " << i;
  }
  // The bass drum step is mostly low, the snare and hi-hat step is not (the speaker has no bass).
  if (c.mode == smSpeakerVoc) return;
  const auto window = [&](double ms) { return static_cast<std::size_t>(ms * audio.sampleRate / 1000); };
  // Compares the first 50 ms of "B  " with the first 50 ms of " SX". The third step holds both
  // kinds of sound and would tell nothing.
  const double bassLow = testing_support::energyBelow(audio.samples, window(stepMs[0]), window(stepMs[0] + 50), audio.sampleRate, 250);
  const double snareLow = testing_support::energyBelow(audio.samples, window(stepMs[1]), window(stepMs[1] + 50), audio.sampleRate, 250);
  EXPECT_GT(bassLow, snareLow) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Modes, SampleAndMidiModesTest,
                         testing::Values(ModeCase{smVoc, "smVoc"}, ModeCase{smSpeakerVoc, "smSpeakerVoc"},
                                         ModeCase{smMidi, "smMidi"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
