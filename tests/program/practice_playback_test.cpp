// The practice settings in playback, in virtual time: swing, the tempo trainer, gap bars and
// the click, the onsets the step driver keeps for the hit timing, and, with every setting off,
// port traces that are the drum computer's own.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bars/bar_file.h"
#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "common/practice_settings.h"
#include "dos/dos_random.h"
#include "playback/millisecond_timer.h"
#include "playback/playback_commands.h"
#include "playback/playback_views.h"
#include "playback/practice_steps.h"
#include "playback/tbar_player.h"
#include "songs/song_playback.h"
#include "songs/song_table.h"
#include "sound/sound_mode.h"
#include "support/audio_analysis.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

// 64-bit FNV-1a: a fingerprint of a whole trace.
std::uint64_t Fingerprint(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// The whole port trace of a bar with count-in, human error and two patterns, then of a song of
// two rows, in one sound mode.
std::string TraceOfABarAndASong(std::int16_t mode) {
  ScratchDir dir;
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";
  config.tracePath = dir.file("trace.txt");
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  SetPlaybackStartValues();
  SoundMode = mode;
  MillisecondTimer.ClickMode = 0;
  dos::SetRandomSeed(5);
  SetBar(7, 50, 40, 'X');
  BarDefinition.HiHatMarks[1] = ' ';
  PlaybackSettings.Tempo = 133;
  PlaybackSettings.CountIn = true;
  PlaybackSettings.HumanError = 4;
  PlaybackSettings.Repetitions = 2;
  InstallMillisecondTimer();
  WaitForInterrupt();
  WaitForInterrupt();
  {
    TBarPlayer player;
    StartPlayback(player);
    for (int step = 0; step < 7 * 3 + 2; ++step) PlayNextStep(player);
    StopPlayback();
    WriteWholeFile(dir.file("song.tkt"), program_test::BarLines("001", {99, 0, 0, 0, 60}, {0, 99, 0, 0, 60}, "XX X ") +
                                             program_test::BarLines("002", {0, 0, 99}, {99, 0, 0}, " X "));
    BarFileName = dir.file("song.tkt");
    SongTable[0] = {"001", 2, 150};
    SongTable[1] = {"002", 3, 95};
    SongTable[2] = {};
    PlaySong(player);
    MakeSongEmpty();
  }
  RemoveMillisecondTimer();
  devices::UseMachine(nullptr);
  return ReadWholeFile(dir.file("trace.txt"));
}

// With every practice setting off, and with the settings that change no playback on, a bar
// and a song leave the very trace they left before there were practice settings.
TEST(PracticeSettingsOffTest, TheTraceOfABarAndASongIsTheDrumComputersOwn) {
  struct Case {
    std::int16_t mode;
    std::size_t bytes;
    std::uint64_t fingerprint;
  };
  for (const Case c : {Case{smFm, 290157, 11885650357493343306ULL}, Case{smSpeaker, 290606, 8660049975367567431ULL}}) {
    for (const bool timeHits : {false, true}) {
      PracticeSettings = PracticeSettingsRecord{};
      PracticeSettings.TimeHits = timeHits;
      PracticeSettings.ClickEvery = 3;  // set, but with the click off
      PracticeSettings.TrainerStartTempo = 150;
      PracticeSettings.GapSilentBars = 1;
      const std::string trace = TraceOfABarAndASong(c.mode);
      EXPECT_EQ(trace.size(), c.bytes) << c.mode << " " << timeHits;
      EXPECT_EQ(Fingerprint(trace), c.fingerprint) << c.mode << " " << timeHits;
    }
  }
  PracticeSettings = PracticeSettingsRecord{};
}

// A virtual-time PC for the practice tests: the millisecond timer installed and ticking, the
// port trace kept, and on request the sound in a WAV file. Every setting the test changed goes
// back to its start value when it is done with.
class PracticeMachine : public PlaybackViews {
 public:
  explicit PracticeMachine(std::int16_t soundMode, bool withSound = false)
      : machine_(withSound ? "wav:" + dir_.file("sound.wav") : "null") {
    PracticeSettings = PracticeSettingsRecord{};
    SetPlaybackStartValues();
    SoundMode = soundMode;
    MillisecondTimer.ClickMode = 0;
    dos::SetRandomSeed(7);
    SetPlaybackViews(this);
    InstallMillisecondTimer();
    // The BIOS period that runs at install ends first; then the timer ticks every millisecond.
    WaitForInterrupt();
    WaitForInterrupt();
  }
  ~PracticeMachine() override {
    SetPlaybackViews(nullptr);
    if (pc::Machine::current() != nullptr) RemoveMillisecondTimer();
    PracticeSettings = PracticeSettingsRecord{};
    SetPlaybackStartValues();
  }
  PracticeMachine(const PracticeMachine&) = delete;
  PracticeMachine& operator=(const PracticeMachine&) = delete;

  std::vector<TraceEntry> finish() {
    RemoveMillisecondTimer();
    return machine_.finish();
  }
  testing_support::Wav sound() const { return testing_support::readWav(dir_.file("sound.wav")); }

  void RedrawBarGrid() override {}
  void RedrawRepeat() override {}
  void RedrawStepMarkers() override {}
  void RedrawStatusInfo() override { tempoShown.push_back(PlaybackSettings.Tempo); }

  std::vector<double> tempoShown;  // the tempo each time the status information was redrawn

 private:
  ScratchDir dir_;
  TracedMachine machine_;
};

// The timer ticks from each FM stroke to the next. The first step starts at once, between two
// ticks, so the steps' own times show from the second stroke to the third on: entry i is the
// time of step i + 1.
std::vector<int> StepTicks(const std::vector<TraceEntry>& trace) {
  std::vector<int> ticks;
  const std::vector<FmStroke> strokes = FmStrokes(trace);
  for (std::size_t i = 2; i < strokes.size(); ++i) ticks.push_back(strokes[i].ticksSincePrevious);
  return ticks;
}

struct TrainerSetting {
  bool on = false;
  std::int16_t start = 80, end = 120, step = 2, everyBars = 4;
};

void SetTrainer(const TrainerSetting& trainer) {
  PracticeSettings.TrainerOn = trainer.on;
  PracticeSettings.TrainerStartTempo = trainer.start;
  PracticeSettings.TrainerEndTempo = trainer.end;
  PracticeSettings.TrainerStep = trainer.step;
  PracticeSettings.TrainerEveryBars = trainer.everyBars;
}

// Swing shapes each pair of a bar's steps and keeps the pair's time; the trainer moves the
// tempo bar by bar from its start tempo to its end tempo and holds it there. The times are
// whole timer ticks, the first of a pair rounded, halves away from zero.
TEST(PracticeStepTimesTest, SwingAndTheTrainerTimeTheStepsToTheTick) {
  struct Case {
    const char* what;
    int barSteps;
    double tempo;
    std::uint8_t swing;
    TrainerSetting trainer;
    int stepsPlayed;
    std::vector<int> ticks;  // of steps 1, 2 ...
    std::vector<double> tempoShown;
  };
  const Case cases[] = {
      {"straight at 120", 4, 120, 50, {}, 6, {125, 125, 125, 125}, {}},
      {"66 % at 120", 4, 120, 66, {}, 8, {85, 165, 85, 165, 85, 165}, {}},
      {"75 % at 80", 2, 80, 75, {}, 6, {94, 282, 94, 282}, {}},
      {"55 % at 120: half a tick rounds up", 2, 120, 55, {}, 4, {112, 138}, {}},
      {"60 % in a bar of three: its last step straight", 3, 120, 60, {}, 7, {100, 125, 150, 100, 125}, {}},
      {"trainer up 100 to 110 by 5 every bar", 2, 60, 50, {true, 100, 110, 5, 1}, 8, {150, 143, 143, 136, 136, 136},
       {100, 105, 110}},
      {"trainer down 120 to 111 by 4 every 2 bars", 1, 80, 50, {true, 120, 111, 4, 2}, 9,
       {125, 129, 129, 134, 134, 135, 135}, {120, 116, 112, 111}},
      {"trainer with swing", 2, 80, 60, {true, 120, 140, 20, 1}, 6, {100, 128, 86, 128}, {120, 140}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PracticeMachine pc(smFm);
    SetBar(c.barSteps, 0, 0, 'X');
    PlaybackSettings.Tempo = c.tempo;
    PracticeSettings.SwingPercent = c.swing;
    SetTrainer(c.trainer);
    TBarPlayer player;
    StartPlayback(player);
    for (int step = 0; step < c.stepsPlayed; ++step) PlayNextStep(player);
    EXPECT_EQ(StepTicks(pc.finish()), c.ticks);
    EXPECT_EQ(pc.tempoShown, c.tempoShown);
  }
}

// A tempo key pressed while the trainer runs stays: the trainer moves on from there. A new
// start from the top begins at the start tempo again; after a pause the trainer goes on.
TEST(PracticeStepTimesTest, TheTrainerMovesOnFromATempoKeyAndBeginsAgainFromTheTop) {
  PracticeMachine pc(smFm);
  SetBar(1, 0, 0, 'X');
  SetTrainer({true, 100, 120, 4, 1});
  TBarPlayer player;
  StartPlayback(player);
  PlayNextStep(player);  // bar 0 at 100
  PlayFaster();
  PlayNextStep(player);  // bar 1: 102 + 4
  EXPECT_EQ(PlaybackSettings.Tempo, 106);
  PausePlayback();
  StartPlayback(player);  // from the top of the pattern, but paused: the run goes on
  PlayNextStep(player);
  EXPECT_EQ(PlaybackSettings.Tempo, 110);
  StopPlayback();
  StartPlayback(player);
  EXPECT_EQ(PlaybackSettings.Tempo, 100);
  PlayNextStep(player);
  EXPECT_EQ(PlaybackSettings.Tempo, 100);
}

// What the step driver keeps for the hit timing: each step's emulated onset as the trace shows
// it (its first FM register select), with swing, human error, the click before the drums and
// the trainer; the count-in and the gap bars marked, the latter at the tick they would sound.
TEST(StepOnsetsTest, EachStepsOnsetIsTheEmulatedTimeItSounds) {
  PracticeMachine pc(smFm);
  SetBar(5, 40, 40, 'X');
  PlaybackSettings.CountIn = true;
  PlaybackSettings.HumanError = 6;
  PracticeSettings.SwingPercent = 62;
  PracticeSettings.ClickOn = true;
  PracticeSettings.ClickEvery = 3;
  PracticeSettings.GapOn = true;
  PracticeSettings.GapPlayBars = 2;
  PracticeSettings.GapSilentBars = 1;
  SetTrainer({true, 100, 120, 4, 1});
  TBarPlayer player;
  const std::uint64_t before = StepOnsetsPlayed();
  StartPlayback(player);
  constexpr int kBars = 6;
  for (int step = 0; step < 5 * kBars; ++step) PlayNextStep(player);
  const std::size_t played = 8 + 5 * kBars;
  ASSERT_EQ(StepOnsetsPlayed() - before, played);
  ASSERT_LE(played, kRememberedOnsets);
  EXPECT_EQ(RecentStepOnset(kRememberedOnsets), nullptr);

  const auto trace = pc.finish();
  std::vector<double> ticks;
  for (const TraceEntry& e : trace) {
    if (e.kind == "int" && e.port == 0x08) ticks.push_back(e.ms);
  }
  auto onTick = [&](double ms) {
    const auto at = std::lower_bound(ticks.begin(), ticks.end(), ms - 1e-6);
    return at != ticks.end() && std::fabs(*at - ms) < 1e-6;
  };
  const std::vector<FmStroke> strokes = FmStrokes(trace);
  std::size_t stroke = 0;
  for (std::size_t i = 0; i < played; ++i) {
    const StepOnset& onset = *RecentStepOnset(played - 1 - i);
    const bool countIn = i < 8;
    const int bar = countIn ? -1 : static_cast<int>((i - 8) / 5);
    const int step = countIn ? 0 : static_cast<int>((i - 8) % 5);
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(onset.CountIn, countIn);
    EXPECT_EQ(onset.Bar, bar);
    EXPECT_EQ(onset.Step, step);
    EXPECT_EQ(onset.GapBar, bar % 3 == 2);
    EXPECT_EQ(IsGapBar(bar), bar % 3 == 2);
    const double ms = static_cast<double>(onset.At) / 1e6;
    const bool clicked = (countIn ? static_cast<int>(i) : step) % 3 == 0;
    EXPECT_EQ(onset.Clicked, clicked);
    if (i > 0) {
      EXPECT_TRUE(onTick(clicked ? ms - 10 : ms)) << ms;
    }
    if (onset.GapBar) continue;
    ASSERT_LT(stroke, strokes.size());
    EXPECT_NEAR(strokes[stroke++].ms - 1, ms, 1e-6);  // the select, a millisecond before the data
  }
  EXPECT_EQ(stroke, strokes.size());
  EXPECT_EQ(PracticeBar(), kBars);
}

// In a gap bar nothing of the drums sounds, also while its step time runs on; the click still
// sounds there when it is on, and nothing else.
TEST(GapBarsTest, AGapBarIsSilentInTheAudioButForTheClick) {
  for (const bool click : {false, true}) {
    SCOPED_TRACE(click ? "with the click" : "without the click");
    PracticeMachine pc(smSpeaker, true);
    SetBar(4, 0, 99, ' ');
    PlaybackSettings.Tempo = 120;  // 125 ms steps
    PracticeSettings.GapOn = true;
    PracticeSettings.GapPlayBars = 1;
    PracticeSettings.GapSilentBars = 1;
    PracticeSettings.ClickOn = click;
    PracticeSettings.ClickEvery = 2;
    TBarPlayer player;
    StartPlayback(player);
    std::vector<StepOnset> onsets;
    for (int step = 0; step < 4 * 4; ++step) {
      PlayNextStep(player);
      onsets.push_back(*RecentStepOnset());
    }
    DelayMs(200);
    const std::int64_t end = devices::TheMachine().now();
    pc.finish();
    const testing_support::Wav wav = pc.sound();
    const auto sample = [](std::int64_t at) { return static_cast<std::size_t>(pc::samplePosition(at)); };
    constexpr std::int64_t kClick = 10 * pc::kNanosPerMs;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
      const StepOnset& onset = onsets[i];
      SCOPED_TRACE("bar " + std::to_string(onset.Bar) + " step " + std::to_string(onset.Step));
      ASSERT_EQ(onset.GapBar, onset.Bar % 2 == 1);
      const bool clicked = click && onset.Step % 2 == 0;
      const std::int64_t next = i + 1 < onsets.size() ? onsets[i + 1].At - (click && i % 2 == 1 ? kClick : 0) : end;
      if (clicked) {
        EXPECT_NEAR(testing_support::dominantFrequency(wav.samples, sample(onset.At - kClick), sample(onset.At),
                                                       wav.sampleRate, 200, 4000),
                    1000, 30);
      }
      if (!onset.GapBar) {
        // 70 ms of the speaker's 50 Hz bass drum.
        EXPECT_GT(testing_support::rms(wav.samples, sample(onset.At), sample(onset.At + 60 * pc::kNanosPerMs)), 0.05);
      } else {
        EXPECT_EQ(testing_support::rms(wav.samples, sample(onset.At) + 2, sample(next) - 2), 0.0);
      }
    }
  }
}

// The practice click in the port trace: timer channel 2 set to 1 kHz (divisor 1193) and the
// speaker switched on, at the tick of the first step of each group of N steps of the bar (the
// count-in's eight steps counted as a bar of their own), switched off 10 ms later, and then
// the step's drums.
TEST(PracticeClickTest, TheClickSoundsOnTheFirstStepOfEachGroupBeforeTheDrums) {
  struct Case {
    const char* what;
    std::int16_t mode;
    int every, barSteps;
    double tempo;
    bool countIn;
    int stepsPlayed;
    std::vector<int> ticksBetweenClicks;
  };
  const Case cases[] = {
      {"every 3 in a bar of 12", smFm, 3, 12, 120, false, 24, std::vector<int>(7, 375)},
      {"every 4 with the count-in", smFm, 4, 16, 80, true, 16, std::vector<int>(5, 752)},
      {"every 5 in a bar of 8: the groups begin with the bar", smFm, 5, 8, 120, false, 16, {625, 375, 625}},
      {"every step on the speaker", smSpeaker, 1, 4, 100, false, 6, std::vector<int>(5, 150)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PracticeMachine pc(c.mode);
    SetBar(c.barSteps, 0, 99, ' ');
    PlaybackSettings.Tempo = c.tempo;
    PlaybackSettings.CountIn = c.countIn;
    PracticeSettings.ClickOn = true;
    PracticeSettings.ClickEvery = static_cast<std::uint8_t>(c.every);
    TBarPlayer player;
    StartPlayback(player);
    for (int step = 0; step < c.stepsPlayed; ++step) PlayNextStep(player);
    const auto trace = pc.finish();

    struct Click {
      double onMs, offMs = -1, drumsMs = -1;
      int ticksSincePrevious;
    };
    std::vector<Click> clicks;
    int ticks = 0;
    double lastTickMs = -1;
    for (std::size_t i = 0; i < trace.size(); ++i) {
      const TraceEntry& e = trace[i];
      if (e.kind == "int" && e.port == 0x08) {
        ++ticks;
        lastTickMs = e.ms;
      }
      if (e.kind != "out") continue;
      const bool toneLow = e.port == 0x42 && e.value == 0xA9 && i + 1 < trace.size() && trace[i + 1].port == 0x42;
      if (toneLow && trace[i + 1].value == 0x04) {
        // The speaker goes on and channel 2 is programmed first, all at the click's start.
        const double onMs = trace[i - 2].ms;
        EXPECT_EQ(trace[i - 2].port, 0x61u);
        EXPECT_EQ(trace[i - 2].value & 3u, 3u);
        EXPECT_EQ(onMs, e.ms);
        if (!clicks.empty()) {
          EXPECT_NEAR(onMs, lastTickMs, 1e-6) << "on a tick";
        }
        clicks.push_back({onMs, -1, -1, ticks});
        ticks = 0;
      } else if (!clicks.empty() && clicks.back().offMs < 0 && e.port == 0x61 && (e.value & 3u) == 0) {
        clicks.back().offMs = e.ms;
      } else if (!clicks.empty() && clicks.back().drumsMs < 0 && clicks.back().offMs >= 0 &&
                 (e.port == 0x388 || e.port == 0x42)) {
        clicks.back().drumsMs = e.ms;
      }
    }
    ASSERT_EQ(clicks.size(), c.ticksBetweenClicks.size() + 1);
    std::vector<int> between;
    for (std::size_t k = 1; k < clicks.size(); ++k) between.push_back(clicks[k].ticksSincePrevious);
    EXPECT_EQ(between, c.ticksBetweenClicks);
    for (const Click& click : clicks) {
      EXPECT_NEAR(click.offMs - click.onMs, 10, 1e-6);
      EXPECT_NEAR(click.drumsMs - click.onMs, 10, 1e-6);
    }
  }
}

// A song is one practice run: the trainer adds its offset, grown bar by bar across the rows,
// to each row's own tempo, and the gap bars count the bars across the rows too.
TEST(PracticeSongTest, TheTrainerAddsItsOffsetToEachRowsTempoAndTheGapBarsCountAcrossTheRows) {
  struct Case {
    const char* what;
    bool gap;
    std::vector<int> ticksSincePrevious;  // of each stroke from the second on
    std::vector<double> tempoShown;
  };
  const Case cases[] = {
      {"the trainer", false, {150, 150, 143, 143, 94, 94, 94}, {100, 105, 160}},
      {"the trainer with a gap bar after each bar", true, {150, 150 + 143 + 143, 94}, {100, 105, 160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    PracticeMachine pc(smFm);
    MessageLog messages;
    WriteWholeFile(dir.file("song.tkt"), program_test::BarLines("001", {0, 0}, {99, 99}, "  ") +
                                             program_test::BarLines("002", {0, 0}, {99, 99}, "  "));
    BarFileName = dir.file("song.tkt");
    SongTable[0] = {"001", 2, 100};
    SongTable[1] = {"002", 2, 150};
    SongTable[2] = {};
    SetTrainer({true, 80, 90, 5, 1});  // offsets 0, 5, 10, then holding
    PracticeSettings.GapOn = c.gap;
    PracticeSettings.GapPlayBars = 1;
    PracticeSettings.GapSilentBars = 1;
    TBarPlayer player;
    PlaySong(player);
    MakeSongEmpty();
    std::vector<int> ticks;
    const std::vector<FmStroke> strokes = FmStrokes(pc.finish());
    for (std::size_t i = 1; i < strokes.size(); ++i) ticks.push_back(strokes[i].ticksSincePrevious);
    EXPECT_EQ(ticks, c.ticksSincePrevious);
    EXPECT_EQ(pc.tempoShown, c.tempoShown);
    EXPECT_EQ(PracticeBar(), 4);
    EXPECT_TRUE(messages.texts.empty());
  }
}

}  // namespace
