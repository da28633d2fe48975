// Aligning taps to the step grid: which step each tap lands on for the three grids, and the
// hi-hat pattern of each grid.

#include "playback/quantise_taps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bar_definition.h"
#include "playback/step_time.h"
#include "playback/tbar_player.h"

namespace {

struct Tap {
  char drum;
  int msAfterFirst;
};

struct QuantiseCase {
  const char* name;
  NoteGrid grid;
  double tempo;
  int steps;
  std::vector<Tap> taps;
  std::string bass;   // the rows over the bar's steps
  std::string snare;
  std::string hiHat;
};

std::string Row(const DrumRow& row, int steps) { return std::string(row.begin(), row.begin() + steps); }

TEST(QuantiseTapsTest, EachStepTakesTheFirstTapWithinItsTolerance) {
  const std::vector<QuantiseCase> cases = {
      // tempo 80: 188 ms steps, tolerance 94 ms
      {"93 ms after a step's start", NoteGrid::Sixteenths, 80, 4, {{'B', 0}, {'S', 188 + 93}}, "B   ", " S  ", "X X "},
      {"95 ms after: the next step", NoteGrid::Sixteenths, 80, 4, {{'B', 0}, {'S', 188 + 95}}, "B   ", "  S ", "X X "},
      {"exactly 94 ms after: neither", NoteGrid::Sixteenths, 80, 4, {{'B', 0}, {'S', 188 + 94}}, "B   ", "    ", "X X "},
      // tempo 100: 150 ms steps, tolerance 75 ms; the tap at 20 ms falls in step 0, which is taken
      {"tempo 100", NoteGrid::Sixteenths, 100, 16, {{'B', 0}, {'S', 20}, {'B', 150}, {'S', 310}, {'B', 450}},
       "BB B            ", "  S             ", "X X X X X X X X "},
      // eighths use the even steps, with one and a half steps of tolerance
      {"eighths: a tap on an odd step goes to the even one before", NoteGrid::Eighths, 100, 8,
       {{'B', 0}, {'S', 450}, {'B', 600}}, "B   B   ", "  S     ", "X X X X "},
      {"eighths: an odd step's tap after a hit moves on to the next eighth", NoteGrid::Eighths, 100, 8,
       {{'B', 0}, {'S', 150}}, "B       ", "  S     ", "X X X X "},
      {"triplets: hi-hat on every step", NoteGrid::Triplets, 120, 6, {{'S', 0}, {'B', 125}}, " B    ", "S     ",
       "XXXXXX"},
      {"Esc before the first tap", NoteGrid::Sixteenths, 80, 4, {}, "    ", "    ", "X X "},
      {"taps after the last step's window", NoteGrid::Sixteenths, 80, 2, {{'B', 0}, {'S', 600}, {'B', 900}}, "B ",
       "  ", "X "},
  };
  for (const QuantiseCase& c : cases) {
    SCOPED_TRACE(c.name);
    BarDefinition = BarRecord{};
    BarDefinition.LastStep = static_cast<std::int16_t>(c.steps - 1);
    BarDefinition.HiHatMarks.fill('?');
    TBarPlayer player;
    player.BassRow.fill('B');  // old hits must go
    player.SnareRow.fill('S');
    RecordedTaps taps(c.steps, StepTimeMs(c.tempo, 0));
    for (const Tap& tap : c.taps) taps.add(tap.drum, static_cast<std::uint16_t>(kRecordWindowMs - tap.msAfterFirst));
    QuantiseTaps(taps, c.grid, player);
    EXPECT_EQ(Row(player.BassRow, c.steps), c.bass);
    EXPECT_EQ(Row(player.SnareRow, c.steps), c.snare);
    EXPECT_EQ(Row(BarDefinition.HiHatMarks, c.steps), c.hiHat);
  }
}

TEST(QuantiseTapsTest, BeatTimesRunDownFromTheFirstTapAndWrapAfterThirtySeconds) {
  const RecordedTaps taps(127, 250);
  EXPECT_EQ(taps.BeatTimes[0], 30000);
  EXPECT_EQ(taps.BeatTimes[1], 29750);
  EXPECT_EQ(taps.BeatTimes[120], 0);
  EXPECT_EQ(taps.BeatTimes[121], static_cast<std::uint16_t>(-250));  // 30.25 s: passed at once
}

TEST(QuantiseTapsTest, TapsBeyondTheHundredAndTwentySeventhAreIgnored) {
  RecordedTaps taps(16, 188);
  for (int i = 0; i < 127; ++i) EXPECT_TRUE(taps.add('B', static_cast<std::uint16_t>(30000 - i)));
  EXPECT_FALSE(taps.add('S', 100));
  EXPECT_EQ(taps.Taps.size(), 127u);
  EXPECT_EQ(taps.Taps.back().Drum, 'B');
}

}  // namespace
