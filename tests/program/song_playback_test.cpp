// Song playback in virtual time: row after row with its bar, tempo and repetitions, one roll
// per row, Esc between two steps, and the missing bar that the row then keeps as 014.

#include "songs/song_playback.h"

#include "bars/bar_file.h"
#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "dos/dos_random.h"
#include "pc/keyboard.h"
#include "playback/millisecond_timer.h"
#include "playback/playback_views.h"
#include "playback/tbar_player.h"
#include "songs/song_table.h"
#include "sound/sound_mode.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

// Plays songs from SongTable in the machine's time and records what happened. The player does its
// normal work through its base class and is also the registered view, so it notes the bar number
// at each roll and status redraw and counts the steps. The fixture writes a small bar file and
// installs the timer; a test then fills the rows, ends them with an empty one, creates the player
// and calls PlaySong. The player enters itself as the global view and takes itself out when
// destroyed, so two must not exist at once.
class CountingPlayer : public TBarPlayer, public PlaybackViews {
 public:
  CountingPlayer() { SetPlaybackViews(this); }
  ~CountingPlayer() override { SetPlaybackViews(nullptr); }
  // Notes the number before the roll, which shows that the row's bar is already in BarDefinition
  // by then.
  void Roll() override {
    rolls.push_back(BarDefinition.BarNumber);
    TBarPlayer::Roll();
  }
  void PlayStep(double tempo) override {
    TBarPlayer::PlayStep(tempo);
    // Counted after the base class has returned, so a step counts once it has been played.
    ++steps;
  }
  void RedrawBarGrid() override {}
  void RedrawRepeat() override {}
  void RedrawStepMarkers() override {}
  void RedrawStatusInfo() override { statusShown.push_back(BarDefinition.BarNumber); }

  int steps = 0;
  std::vector<std::string> rolls;
  std::vector<std::string> statusShown;
};

class SongPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlaybackStartValues();
    SoundMode = smFm;
    MillisecondTimer.ClickMode = 0;
    dos::SetRandomSeed(7);
    // The bars have 4, 2, 3 and 1 steps, so a step count tells which of them were played. Their
    // probabilities are only 0 and 99, which leaves nothing to chance.
    WriteWholeFile(dir.file("songs.tkt"), program_test::BarLines("001", {99, 0, 0, 0}, {0, 99, 0, 0}, "XXXX") +
                                              program_test::BarLines("002", {0, 0}, {99, 0}, "X ") +
                                              program_test::BarLines("003", {0, 0, 99}, {99, 0, 0}, "   ") +
                                              program_test::BarLines("014", {0}, {0}, "X"));
    BarFileName = dir.file("songs.tkt");
    InstallMillisecondTimer();
  }
  // Runs before the fixture's members are destroyed, so the timer is removed while its machine
  // still exists. The song table is global and has to be emptied for the next test.
  void TearDown() override {
    RemoveMillisecondTimer();
    MakeSongEmpty();
  }

  // Takes milliseconds and schedules in nanoseconds, under the machine's lock. The interrupt is
  // requested only if the keyboard accepted the key.
  void pressEscAt(double ms) {
    pc::Machine& pc = devices::TheMachine();
    auto guard = pc.lock();
    pc.scheduler().schedule(static_cast<std::int64_t>(ms * 1e6), [&pc](std::int64_t t) {
      if (pc.find<pc::Keyboard>()->push(kKeyEsc)) pc.requestInterrupt(pc::Keyboard::kInterruptLine, t);
    });
  }

  ScratchDir dir;
  TracedMachine machine;
  MessageLog messages;
};

TEST_F(SongPlaybackTest, EachRowPlaysItsBarAtItsTempoAsOftenAsItSaysWithOneRoll) {
  SongTable[0] = {"001", 2, 120};
  SongTable[1] = {"002", 1, 100};
  SongTable[2] = {"003", 3, 80};
  SongTable[3] = {};
  CountingPlayer player;
  PlaySong(player);
  EXPECT_EQ(player.steps, 2 * 4 + 1 * 2 + 3 * 3);  // six bars
  EXPECT_EQ(player.rolls, (std::vector<std::string>{"001", "002", "003"}));
  EXPECT_EQ(player.statusShown, (std::vector<std::string>{"001", "002", "003"}));
  EXPECT_EQ(BarDefinition.BarNumber, "003");  // the last row's values stay
  EXPECT_EQ(BarDefinition.LastStep, 2);
  EXPECT_EQ(PlaybackSettings.Tempo, 80);
  EXPECT_EQ(PlaybackSettings.Repetitions, 3);
  EXPECT_EQ(PlaybackState.CurrentStep, 0);
  EXPECT_EQ(PlaybackState.RepeatCounter, 0);
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(SongPlaybackTest, EscStopsBetweenTwoSteps) {
  SongTable[0] = {"001", 8, 120};  // 125 ms steps
  SongTable[1] = {"002", 8, 120};
  SongTable[2] = {};
  // Esc comes at 685 ms. Five steps have ended at 625 ms and the sixth is sounding; it is
  // finished, which gives 6 steps. The row would have gone on for 8 x 4 = 32, so the second row is
  // not rolled.
  pressEscAt(125 * 5 + 60);
  CountingPlayer player;
  PlaySong(player);
  EXPECT_EQ(player.steps, 6);
  EXPECT_EQ(player.rolls.size(), 1u);
  EXPECT_EQ(PlaybackState.CurrentStep, 0);
  EXPECT_EQ(PlaybackState.RepeatCounter, 0);
}

// The missing bar costs one message and plays the 16 steps of the default bar. The row then names
// 014, which the bar file has, so the second run brings no new message and adds that bar's single
// step to the same counter.
TEST_F(SongPlaybackTest, AMissingBarPlaysTheDefaultAndTheRowKeeps014) {
  SongTable[0] = {"777", 1, 100};
  SongTable[1] = {};
  CountingPlayer player;
  PlaySong(player);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_NE(messages.texts[0].find("Takt 777 nicht in dieser Taktdatei"), std::string::npos);
  EXPECT_EQ(player.steps, 16);  // the default bar
  EXPECT_EQ(BarDefinition.BarNumber, "777");
  EXPECT_EQ(SongTable[0].Bar, "014");
  PlaySong(player);
  EXPECT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(player.steps, 16 + 1);  // bar 014 of the bar file has one step
}

TEST_F(SongPlaybackTest, ARowTempoBeyondTheEditorsRangeIsBroughtWithinIt) {
  struct TempoCase {
    std::int16_t rowTempo;
    double played;
  };
  // Tempos above 220 are played at 220. For 0 and -5 the result is 90, which is also the tempo set
  // before the song.
  for (const TempoCase& c : {TempoCase{999, 220}, TempoCase{0, 90}, TempoCase{-5, 90}, TempoCase{221, 220}}) {
    SCOPED_TRACE(c.rowTempo);
    PlaybackSettings.Tempo = 90;
    SongTable[0] = {"002", 1, c.rowTempo};
    SongTable[1] = {};
    CountingPlayer player;
    PlaySong(player);
    EXPECT_EQ(PlaybackSettings.Tempo, c.played);
    EXPECT_EQ(player.steps, 2);
  }
}

}  // namespace
