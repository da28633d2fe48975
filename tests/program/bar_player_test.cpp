// The bar player in virtual time: roll, step timing on the millisecond countdown, the step
// driver's bar bookkeeping, the count-in and the playback commands.

#include "playback/tbar_player.h"

#include <cmath>
#include <set>

#include "common/playback_state.h"
#include "dos/dos_random.h"
#include "playback/millisecond_timer.h"
#include "playback/playback_commands.h"
#include "playback/playback_views.h"
#include "program_test_support.h"
#include "sound/sound_mode.h"

namespace {

using program_test::FmRegisterWrite;
using program_test::FmWrites;
using program_test::SetBar;
using program_test::TracedMachine;
using program_test::TraceEntry;

// Records the roll and redraw requests, and where playback stood at each roll.
class RecordingPlayer : public TBarPlayer, public PlaybackViews {
 public:
  RecordingPlayer() { SetPlaybackViews(this); }
  ~RecordingPlayer() override { SetPlaybackViews(nullptr); }
  void Roll() override {
    rolledAtStep.push_back(stepsPlayed);
    TBarPlayer::Roll();
  }
  void PlayStep(double tempo) override {
    TBarPlayer::PlayStep(tempo);
    ++stepsPlayed;
  }
  void RedrawBarGrid() override { ++barGridRedraws; }
  void RedrawRepeat() override { ++repeatRedraws; }
  void RedrawStepMarkers() override { ++markerRedraws; }
  void RedrawStatusInfo() override { ++statusRedraws; }

  int stepsPlayed = 0;
  std::vector<int> rolledAtStep;
  int barGridRedraws = 0, repeatRedraws = 0, markerRedraws = 0, statusRedraws = 0;
};

class BarPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlaybackStartValues();
    SoundMode = smFm;
    MillisecondTimer.ClickMode = 0;
    dos::SetRandomSeed(7);
    InstallMillisecondTimer();
    // The BIOS period that runs at install ends first; then the timer ticks every millisecond.
    WaitForInterrupt();
    WaitForInterrupt();
  }
  void TearDown() override {
    if (pc::Machine::current() != nullptr) RemoveMillisecondTimer();
  }

  // The FM strokes (register 0xBD keyed; a silent step keys rhythm mode only) and the
  // interrupts since the stroke before. The first step starts at once, between two ticks, so
  // the spacing counts in whole ticks from the second interval on.
  struct Stroke {
    double ms;
    unsigned code;
    int ticksSincePrevious;
  };
  std::vector<Stroke> strokes() {
    std::vector<Stroke> result;
    int ticks = 0;
    int selected = -1;
    RemoveMillisecondTimer();
    for (const TraceEntry& e : machine.finish()) {
      if (e.kind == "int") ++ticks;
      if (e.kind != "out") continue;
      if (e.port == 0x388) selected = static_cast<int>(e.value);
      if (e.port == 0x389 && selected == 0xBD && !(e.value == 0x20 && !result.empty() && result.back().code != 0)) {
        result.push_back({e.ms, e.value, ticks});
        ticks = 0;
        if (e.value == 0x20) result.back().code = 0;  // a silent step: the code is rhythm mode only
      }
    }
    return result;
  }

  TracedMachine machine;
};

TEST_F(BarPlayerTest, StartAtTempo80PlaysSteps188TicksApartAndRollsEveryRepetitionsBars) {
  SetBar(4, 50, 50, 'X');
  PlaybackSettings.Repetitions = 3;
  RecordingPlayer player;
  StartPlayback(player);
  EXPECT_TRUE(PlaybackState.Playing);
  for (int i = 0; i < 26; ++i) PlayNextStep(player);
  EXPECT_EQ(player.rolledAtStep, (std::vector<int>{0, 12, 24}));
  EXPECT_EQ(player.markerRedraws, 26);
  EXPECT_EQ(player.barGridRedraws, 1 + 3);  // the start, then every roll
  EXPECT_EQ(player.repeatRedraws, 3 + 2 * 2);  // every roll, and every bar within a pattern
  EXPECT_EQ(PlaybackState.CurrentStep, 2);
  const auto played = strokes();
  ASSERT_EQ(played.size(), 26u);
  for (std::size_t i = 2; i < played.size(); ++i) {
    EXPECT_EQ(played[i].ticksSincePrevious, 188) << i;
    EXPECT_NEAR(played[i].ms - played[i - 1].ms, 188 / 1.00015, 0.01) << i;
    EXPECT_EQ(played[i].code & 0x01, 0x01u);  // the hi-hat on every step
  }
}

TEST_F(BarPlayerTest, ThePatternStaysTheSameWithinItsRepetitions) {
  SetBar(16, 50, 50, ' ');
  PlaybackSettings.Repetitions = 2;
  RecordingPlayer player;
  std::vector<std::pair<DrumRow, DrumRow>> barRows;
  for (int bar = 0; bar < 8; ++bar) {
    for (int step = 0; step < 16; ++step) PlayNextStep(player);
    barRows.emplace_back(player.SnareRow, player.BassRow);
  }
  int newPatterns = 0;
  for (std::size_t bar = 1; bar < barRows.size(); ++bar) {
    if (bar % 2 == 1) {
      EXPECT_EQ(barRows[bar], barRows[bar - 1]) << bar;
    } else if (barRows[bar] != barRows[bar - 1]) {
      ++newPatterns;
    }
  }
  EXPECT_GE(newPatterns, 2);  // 16 steps of 50 % are very unlikely to roll the same twice
}

TEST_F(BarPlayerTest, CountInPlaysEightStepsOnTheCurrentStepFirst) {
  SetBar(4, 99, 99, 'X');
  PlaybackSettings.CountIn = true;
  RecordingPlayer player;
  player.Roll();
  StartPlayback(player);
  EXPECT_EQ(player.stepsPlayed, 8);
  EXPECT_EQ(PlaybackState.CurrentStep, 0);
  EXPECT_EQ(player.BassRow[0], ' ');
  StartPlayback(player);  // already playing: no second count-in
  EXPECT_EQ(player.stepsPlayed, 8);
  PlayNextStep(player);
  const auto played = strokes();
  ASSERT_EQ(played.size(), 9u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(played[i].code, 0x21u) << i;  // only the hi-hat
  EXPECT_EQ(played[8].code, 0x31u);  // the bar's first step, freshly rolled: bass drum wins
  for (std::size_t i = 2; i < played.size(); ++i) EXPECT_EQ(played[i].ticksSincePrevious, 188) << i;
}

TEST_F(BarPlayerTest, AShorterBarStartsAtItsFirstStepWithANewRoll) {
  SetBar(32, 50, 50, 'X');
  RecordingPlayer player;
  for (int i = 0; i < 20; ++i) PlayNextStep(player);
  SetBar(16, 50, 50, 'X');
  PlayNextStep(player);
  EXPECT_EQ(player.rolledAtStep, (std::vector<int>{0, 20}));
  EXPECT_EQ(PlaybackState.CurrentStep, 1);
}

TEST_F(BarPlayerTest, ATempoOfZeroKeepsTheStepTimeOfTheLastTempo) {
  SetBar(4, 0, 0, 'X');
  RecordingPlayer player;
  PlaybackSettings.Tempo = 120;
  PlayNextStep(player);
  PlayNextStep(player);
  PlaybackSettings.Tempo = 0;
  PlayNextStep(player);
  PlayNextStep(player);
  const auto played = strokes();
  ASSERT_EQ(played.size(), 4u);
  for (std::size_t i = 2; i < played.size(); ++i) EXPECT_EQ(played[i].ticksSincePrevious, 125) << i;
}

TEST_F(BarPlayerTest, HumanErrorDeviatesWithinItsRange) {
  SetBar(4, 0, 0, 'X');
  PlaybackSettings.HumanError = 5;
  RecordingPlayer player;
  for (int i = 0; i < 40; ++i) PlayNextStep(player);
  const auto played = strokes();
  std::set<int> spacings;
  for (std::size_t i = 2; i < played.size(); ++i) {
    EXPECT_GE(played[i].ticksSincePrevious, 183);
    EXPECT_LE(played[i].ticksSincePrevious, 193);
    spacings.insert(played[i].ticksSincePrevious);
  }
  EXPECT_GE(spacings.size(), 5u);
}

// Four steps of a bass drum bar at tempo 220 in FM on a machine of that clock: its register writes.
std::vector<FmRegisterWrite> PlayFourStepsAtTempo220(pc::ClockMode clock) {
  TracedMachine machine("null", clock);
  SetPlaybackStartValues();
  PlaybackSettings.Tempo = 220;
  SoundMode = smFm;
  MillisecondTimer.ClickMode = 0;
  SetBar(4, 0, 99, ' ');
  InstallMillisecondTimer();
  WaitForInterrupt();
  WaitForInterrupt();
  TBarPlayer player;
  for (int i = 0; i < 4; ++i) PlayNextStep(player);
  RemoveMillisecondTimer();
  return FmWrites(machine.finish());
}

// At tempo 220 an FM stroke (its 80 ms and two register writes of 2 ms) outlasts the step's
// 68 ms: the next step's countdown has run out when the stroke's last wait ends, and its first
// port access comes at that end exactly, on either clock: the strokes follow each other 84 ms
// apart. (On the real-time clock a host that stalls the program longer than a thread may trail
// it moves the program on; one run of five without such a stall shows the rule.)
TEST(BarPlayerClockTest, AtTempo220EachStepStartsAtTheEndOfTheStrokeBefore) {
  for (const pc::ClockMode clock : {pc::ClockMode::Virtual, pc::ClockMode::Real}) {
    const char* name = clock == pc::ClockMode::Virtual ? "virtual" : "real";
    bool exact = false;
    for (int run = 0; run < 5 && !exact; ++run) {
      std::vector<double> keyed, released;  // when 0xBD was selected for each write
      for (const FmRegisterWrite& w : PlayFourStepsAtTempo220(clock)) {
        if (w.reg == 0xBD) (w.value == 0x30 ? keyed : released).push_back(w.ms);
      }
      ASSERT_EQ(keyed.size(), 4u) << name;
      ASSERT_EQ(released.size(), 4u) << name;
      exact = true;
      for (std::size_t i = 1; i < keyed.size(); ++i) {
        // The release's select, 1 ms, its data, 1 ms: the wait before the next step ends there.
        exact = exact && std::fabs(keyed[i] - (released[i - 1] + 2)) < 1e-6;
        exact = exact && std::fabs(keyed[i] - keyed[i - 1] - 84) < 1e-6;
      }
      if (clock == pc::ClockMode::Virtual) break;
    }
    EXPECT_TRUE(exact) << name;
  }
}

TEST(RollTest, ProbabilitiesSoundWithTheirChance) {
  dos::SetRandomSeed(3);
  struct Case {
    std::uint8_t probability;
    int expectedOf98000;
    int tolerance;
  };
  for (const Case c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{99, 98000, 0}, Case{50, 49000, 700}, Case{2, 1000, 150}}) {
    int hits = 0;
    for (int i = 0; i < 98000; ++i) hits += RollHit(c.probability) ? 1 : 0;
    EXPECT_NEAR(hits, c.expectedOf98000, c.tolerance) << int(c.probability);
  }
}

// The draws a roll consumes: after a bass hit no snare test is drawn unless both may sound.
TEST(RollTest, ABassHitDrawsNoSnareTestUnlessBothMaySound) {
  for (const bool simultaneous : {false, true}) {
    SetBar(8, 99, 99, ' ');
    PlaybackSettings.Simultaneous = simultaneous;
    TBarPlayer player;
    dos::SetRandomSeed(11);
    player.Roll();
    const std::uint32_t afterRoll = dos::Random(1000000);
    dos::SetRandomSeed(11);
    for (int i = 0; i < (simultaneous ? 16 : 8); ++i) dos::Random(98);
    EXPECT_EQ(dos::Random(1000000), afterRoll) << simultaneous;
    EXPECT_EQ(player.BassRow[0], 'B');
    EXPECT_EQ(player.SnareRow[0], simultaneous ? 'S' : ' ');
  }
  PlaybackSettings.Simultaneous = false;
}

// The keys step by 2 within 20..220. A tempo outside (below 20 from the options dialog, which
// admits 0..220) is never moved against the key's direction: - keeps a tempo below 20, + one
// above 220.
TEST(PlaybackCommandsTest, TempoKeysStepWithin20And220AndNeverGoAgainstTheirDirection) {
  struct Case {
    double before;
    bool faster;
    double after;
  };
  for (const Case c : {Case{219, true, 220}, Case{220, true, 220}, Case{80, true, 82}, Case{21, false, 20},
                       Case{20, false, 20}, Case{80, false, 78}, Case{10, false, 10}, Case{19, false, 19},
                       Case{0, false, 0}, Case{1, true, 3}, Case{19, true, 21}, Case{0, true, 2}, Case{230, true, 230},
                       Case{221, true, 221}, Case{230, false, 228}, Case{80.5, true, 82.5}, Case{20.5, false, 20}}) {
    PlaybackSettings.Tempo = c.before;
    c.faster ? PlayFaster() : PlaySlower();
    EXPECT_EQ(PlaybackSettings.Tempo, c.after) << c.before << (c.faster ? " +" : " -");
  }
  PlaybackSettings.Tempo = 80;
}

TEST(PlaybackCommandsTest, StopRewindsAndPauseKeepsThePosition) {
  PlaybackState.Playing = true;
  PlaybackState.CurrentStep = 5;
  PlaybackState.RepeatCounter = 2;
  PausePlayback();
  EXPECT_FALSE(PlaybackState.Playing);
  EXPECT_EQ(PlaybackState.CurrentStep, 5);
  PausePlayback();
  EXPECT_TRUE(PlaybackState.Playing);
  StopPlayback();
  EXPECT_FALSE(PlaybackState.Playing);
  EXPECT_EQ(PlaybackState.CurrentStep, 0);
  EXPECT_EQ(PlaybackState.RepeatCounter.load(), 0);
}

}  // namespace
