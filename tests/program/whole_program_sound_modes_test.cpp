// In each of the five sound modes, F2 on the desktop plays every step audibly and on its tick:
// the first step as F2 is read, each further one 188 timer ticks after the one before (port
// trace), and the rendered sound is there right after it.

#include <cmath>

#include "common/playback_state.h"
#include "support/audio_analysis.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

constexpr int kSteps = 16;
constexpr int kStepsPlayed = 10;
constexpr unsigned kDspWritePort = 0x22C;  // base 0x220 + 0xC
constexpr unsigned kSpeakerPort = 0x61;

struct ModeCase {
  const char* settingsWord;
  // The moments the mode starts a step's sound, from the port trace.
  std::vector<double> (*stepStarts)(const std::vector<TraceEntry>& trace);
};

std::vector<double> writesOf(const std::vector<TraceEntry>& trace, unsigned port, unsigned value, unsigned mask = 0xFF) {
  std::vector<double> times;
  for (const TraceEntry& e : trace) {
    if (e.kind == "out" && e.port == port && (e.value & mask) == value) times.push_back(e.ms);
  }
  return times;
}

std::vector<double> fmStarts(const std::vector<TraceEntry>& trace) {
  std::vector<double> times;
  for (const FmStroke& stroke : FmStrokes(trace)) times.push_back(stroke.ms);
  return times;
}
// 8-bit single-cycle output (0x14) on the card: length bytes never take that value here.
std::vector<double> dmaStarts(const std::vector<TraceEntry>& trace) { return writesOf(trace, kDspWritePort, 0x14); }
// Note-on on channel 10, through the card's MIDI command: the first of the step's notes.
std::vector<double> midiStarts(const std::vector<TraceEntry>& trace) {
  std::vector<double> starts;
  for (double ms : writesOf(trace, kDspWritePort, 0x99)) {
    if (starts.empty() || ms - starts.back() > 20) starts.push_back(ms);
  }
  return starts;
}
// The speaker's gate and data bits switched on: the first tone of a step.
std::vector<double> speakerStarts(const std::vector<TraceEntry>& trace) {
  std::vector<double> starts;
  bool on = false;
  for (const TraceEntry& e : trace) {
    if (e.kind != "out" || e.port != kSpeakerPort) continue;
    const bool nowOn = (e.value & 3) == 3;
    if (nowOn && !on) starts.push_back(e.ms);
    on = nowOn;
  }
  return starts;
}

// A snare and a hi-hat on every step of bar "014", in the mode of the settings word.
void useSnareBar(WholeProgram& program, const char* settingsWord, bool midiVocOk) {
  program.writeFile("config.tkt", BarLines("014", std::vector<int>(kSteps, 99), std::vector<int>(kSteps, 0),
                                           std::string(kSteps, 'X')));
  program.writeFile("klopf.ini", ShippedSettings(settingsWord, midiVocOk));
}

// F2 on the desktop, Alt-X at `quitMs`; the moments the steps started, from the desktop on.
std::vector<double> playUntil(WholeProgram& program, double quitMs,
                              std::vector<double> (*stepStarts)(const std::vector<TraceEntry>& trace)) {
  program.type({{kDesktopUpMs, 0x3C00}, {quitMs, kKeyAltX}, {quitMs + 1000, kKeyEnter}});
  EXPECT_EQ(program.run(), 0);
  std::vector<double> starts = stepStarts(program.trace());
  std::erase_if(starts, [](double ms) { return ms < kDesktopUpMs; });
  return starts;
}

class WholeProgramSoundModesTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(WholeProgramSoundModesTest, F2PlaysAudibleStepsOnTheirTicks) {
  const ModeCase& mode = GetParam();
  WholeProgram program;
  // A snare on every step: its sample (2000 samples at 11 kHz) is shorter than a step, so the
  // speaker-sample mode keeps the tempo too; the speaker mode plays the snare's tone.
  useSnareBar(program, mode.settingsWord, true);
  program.setEnvironment("BLASTER", "A220 I7 D1 T6");
  program.setEnvironment("KLOPF_MIDI", "synth");
  program.recordSound();
  const std::vector<double> starts =
      playUntil(program, kDesktopUpMs + (kStepsPlayed - 0.5) * kStepMsAtTempo80, mode.stepStarts);
  ASSERT_GE(starts.size(), static_cast<std::size_t>(kStepsPlayed)) << mode.settingsWord;
  const testing_support::Wav sound = program.sound();
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (i == 1) {  // step 0 sounds as F2 is read, the countdown's first tick comes within a tick
      EXPECT_GT(starts[i] - starts[i - 1], kStepMsAtTempo80 - kTimerTickMs) << mode.settingsWord;
      EXPECT_LE(starts[i] - starts[i - 1], kStepMsAtTempo80 + 0.05) << mode.settingsWord;
    } else if (i > 1) {
      EXPECT_NEAR(starts[i] - starts[i - 1], kStepMsAtTempo80, 0.05) << mode.settingsWord << " step " << i;
    }
    const auto from = static_cast<std::size_t>(starts[i] * sound.sampleRate / 1000);
    const auto to = from + static_cast<std::size_t>(sound.sampleRate / 50);  // the first 20 ms
    ASSERT_LE(to, sound.samples.size());
    EXPECT_GT(testing_support::rms(sound.samples, from, to), 0.01) << mode.settingsWord << " step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, WholeProgramSoundModesTest,
                         ::testing::Values(ModeCase{"VOC", dmaStarts}, ModeCase{"FM", fmStarts},
                                           ModeCase{"SPEAKER", speakerStarts}, ModeCase{"MIDI", midiStarts},
                                           ModeCase{"SPEAKERVOC", speakerStarts}),
                         [](const auto& info) { return std::string(info.param.settingsWord); });

// At tempo 220 a step lasts 68 ms, shorter than an FM stroke (84 ms) or a speaker tone
// (70 ms): the countdown has run out when the voice ends, so the next step starts right then,
// with no nap of the loop in between.
struct LongVoiceCase {
  const char* settingsWord;
  std::vector<double> (*stepStarts)(const std::vector<TraceEntry>& trace);
  double voiceMs;
};

class WholeProgramLongVoiceTest : public ::testing::TestWithParam<LongVoiceCase> {};

TEST_P(WholeProgramLongVoiceTest, AtTempo220TheNextStepStartsWhenTheVoiceEnds) {
  const LongVoiceCase& mode = GetParam();
  WholeProgram program;
  useSnareBar(program, mode.settingsWord, false);
  program.at(kDesktopUpMs - 100, [] { PlaybackSettings.Tempo = 220; });
  const std::vector<double> starts =
      playUntil(program, kDesktopUpMs + (kStepsPlayed - 0.5) * mode.voiceMs, mode.stepStarts);
  ASSERT_GE(starts.size(), static_cast<std::size_t>(kStepsPlayed)) << mode.settingsWord;
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_NEAR(starts[i] - starts[i - 1], mode.voiceMs, 0.0005) << mode.settingsWord << " step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, WholeProgramLongVoiceTest,
                         ::testing::Values(LongVoiceCase{"FM", fmStarts, 84.0},
                                           LongVoiceCase{"SPEAKER", speakerStarts, 70.0}),
                         [](const auto& info) { return std::string(info.param.settingsWord); });

}  // namespace
