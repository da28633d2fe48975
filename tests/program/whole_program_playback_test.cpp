// The whole program plays a bar as the user drives it with keys, in virtual time: the FM
// strokes in the port trace, the status views in video memory.

#include <algorithm>

#include "common/playback_state.h"
#include "text/cp437.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

constexpr double kStepMs = kStepMsAtTempo80;
constexpr double kStartMs = kDesktopUpMs;
constexpr int kSteps = 16;
const std::string kEveryOtherHiHat = "X X X X X X X X ";

// The emulated time 40 ms into step `step` of a run started by F2 at `startMs`: the step
// sounds then (a stroke lasts 84 ms), so a key typed there is read by the pass after it.
double during(int step, double startMs = kStartMs) { return startMs + 3 + step * kStepMs + 40; }

std::string markerRow(int step) {
  std::string row(32, ' ');
  if (step < 32) row[step] = '\x0E';
  return row;
}

// The rows the grid shows for a rolled pattern, from the strokes of one bar.
std::string gridRow(const std::vector<FmStroke>& bar, unsigned drumBit, char mark) {
  std::string row(32, ' ');
  for (std::size_t step = 0; step < bar.size(); ++step) {
    if (bar[step].code & drumBit) row[step] = mark;
  }
  return row;
}

std::vector<FmStroke> between(const std::vector<FmStroke>& strokes, double fromMs, double toMs) {
  std::vector<FmStroke> found;
  std::copy_if(strokes.begin(), strokes.end(), std::back_inserter(found),
               [&](const FmStroke& s) { return s.ms > fromMs && s.ms < toMs; });
  return found;
}

class WholeProgramPlaybackTest : public ::testing::Test {
 protected:
  // Bar "014" of 16 steps, both drums at 50 %, so that two rolls practically never agree.
  void useBar(int snare, int bass, const std::string& hiHat = kEveryOtherHiHat) {
    program.writeFile("config.tkt", BarLines("014", std::vector<int>(kSteps, snare), std::vector<int>(kSteps, bass), hiHat));
  }
  void SetUp() override { useBar(50, 50); }

  WholeProgram program;
};

TEST_F(WholeProgramPlaybackTest, F2PlaysStepsOf188TicksRollsEveryFourBarsAndTheViewsFollow) {
  const int stepsBeforeQuit = 8 * kSteps + 3;
  const double quitMs = during(stepsBeforeQuit - 1);
  program.type({{kStartMs, kKeyF2}, {quitMs, kKeyAltX}, {quitMs + 2000, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);

  const std::vector<FmStroke> strokes = FmStrokes(program.trace());
  ASSERT_EQ(strokes.size(), static_cast<std::size_t>(stepsBeforeQuit + 1));  // Alt-X's pass still plays
  for (std::size_t i = 1; i < strokes.size(); ++i) EXPECT_EQ(strokes[i].ticksSincePrevious, 188) << i;

  std::vector<std::vector<FmStroke>> bars;
  for (std::size_t i = 0; i < strokes.size(); i += kSteps) {
    bars.emplace_back(strokes.begin() + i, strokes.begin() + std::min(i + kSteps, strokes.size()));
  }
  auto codes = [](const std::vector<FmStroke>& bar) {
    std::vector<unsigned> c;
    for (const FmStroke& s : bar) c.push_back(s.code & 0x18);
    return c;
  };
  for (int bar = 1; bar < 8; ++bar) {
    if (bar % 4 != 0) {
      EXPECT_EQ(codes(bars[bar]), codes(bars[bar - 1])) << "bar " << bar << " repeats its pattern";
    }
  }
  EXPECT_NE(codes(bars[4]), codes(bars[0])) << "a new pattern is rolled after four bars";

  for (std::size_t i = 0; i < strokes.size(); ++i) {
    const int step = static_cast<int>(i % kSteps), bar = static_cast<int>(i / kSteps);
    const FmStroke& stroke = strokes[i];
    EXPECT_EQ(stroke.code & 0x01, step % 2 == 0 ? 1u : 0u) << i;
    EXPECT_NE(stroke.code & 0x18, 0x18u) << i << ": bass drum and snare together";
    const TextScreen& screen = program.screenAt(stroke.ms + 40);
    SCOPED_TRACE("step " + std::to_string(i) + "\n" + screen.dump());
    EXPECT_EQ(screen.text(3, 20, 32), markerRow(step));
    EXPECT_EQ(screen.text(8, 20, 32), markerRow(step));
    EXPECT_EQ(screen.text(3, 18, 1), std::string(1, static_cast<char>('1' + bar % 4)));
    EXPECT_EQ(screen.text(4, 20, 32), "12341234123412341234123412341234");
    EXPECT_EQ(screen.text(5, 20, 32), kEveryOtherHiHat + std::string(16, ' '));
    const int played = static_cast<int>(bars[bar].size());  // the last bar is cut by Alt-X
    EXPECT_EQ(screen.text(6, 20, played), gridRow(bars[bar], 0x08, 'S').substr(0, played));
    EXPECT_EQ(screen.text(7, 20, played), gridRow(bars[bar], 0x10, 'B').substr(0, played));
    if (i == 0) {
      EXPECT_EQ(screen.attribute(3, 20), 0x74);
      EXPECT_EQ(screen.attribute(8, 51), 0x74);
      EXPECT_EQ(screen.attribute(3, 18), 0x70);
      EXPECT_EQ(screen.attribute(4, 20), 0x71);
      EXPECT_EQ(screen.attribute(7, 59), 0x71);
    }
  }

  // Alt-X: the step of its pass sounds, then 200 ms pass before the timer is taken away.
  EXPECT_LT(strokes[strokes.size() - 2].ms, quitMs);
  EXPECT_GT(strokes.back().ms, quitMs);
  const std::vector<double> timerWrites = WriteTimes(program.trace(), 0x40, strokes.back().ms);
  ASSERT_EQ(timerWrites.size(), 2u);
  EXPECT_GE(timerWrites[0] - strokes.back().releaseMs, 200);
  EXPECT_LT(timerWrites[0] - strokes.back().releaseMs, 205);
  EXPECT_TRUE(program.screenAt(quitMs + 1900).shows("Return drücken"_cp437)) << program.screenAt(quitMs + 1900).dump();
}

// On the card the last step's sample still plays after Alt-X: the card's speaker output goes
// off 200 ms after it started.
TEST_F(WholeProgramPlaybackTest, AltXLetsTheLastSampleSound200MsBeforeTheCardGoesQuiet) {
  constexpr unsigned kDspWritePort = 0x22C, kDspSingleCycle8 = 0x14, kDspSpeakerOff = 0xD3;
  program.writeFile("klopf.ini", ShippedSettings("VOC", true));
  program.setEnvironment("BLASTER", "A220 I7 D1 T6");
  const double quitMs = during(5);
  program.type({{kStartMs, kKeyF2}, {quitMs, kKeyAltX}, {quitMs + 1000, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  std::vector<double> sampleStarts, speakerOffs;
  for (const TraceEntry& e : WritesTo(program.trace(), kDspWritePort)) {
    if (e.value == kDspSingleCycle8) sampleStarts.push_back(e.ms);
    if (e.value == kDspSpeakerOff && !sampleStarts.empty() && e.ms > sampleStarts.back()) speakerOffs.push_back(e.ms);
  }
  ASSERT_GE(sampleStarts.size(), 7u);
  // A sample starts and the pass goes on at once, so Alt-X is typed while the pass waits for
  // the next step: that step sounds, then the step of the pass that reads the key.
  EXPECT_GT(sampleStarts[sampleStarts.size() - 2], quitMs);
  EXPECT_LT(sampleStarts[sampleStarts.size() - 3], quitMs);
  ASSERT_FALSE(speakerOffs.empty());
  EXPECT_GE(speakerOffs.front() - sampleStarts.back(), 200);
  EXPECT_LT(speakerOffs.front() - sampleStarts.back(), 210);
}

TEST_F(WholeProgramPlaybackTest, CountInPlaysEightStepsOfTheFirstStepsHiHatOnlyFromStopped) {
  program.at(kStartMs - 100, [] { PlaybackSettings.CountIn = true; });  // the options dialog's check box
  program.type({{kStartMs, kKeyF2}, {during(10), kKeyF2}, {during(12), kKeyEsc}, {during(20), kKeyAltX},
                {during(30), kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  const std::vector<FmStroke> strokes = FmStrokes(program.trace());
  ASSERT_EQ(strokes.size(), 14u);  // count-in 8, steps 0 to 5; F2 while playing adds none
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(strokes[i].code, 0x21u) << i;
  for (std::size_t i = 1; i < strokes.size(); ++i) EXPECT_EQ(strokes[i].ticksSincePrevious, 188) << i;
  for (std::size_t i = 8; i < strokes.size(); ++i) EXPECT_EQ(strokes[i].code & 0x01, i % 2 == 0 ? 1u : 0u) << i;
  EXPECT_EQ(program.screenAt(strokes[9].ms + 40).text(3, 20, 32), markerRow(1));
}

TEST_F(WholeProgramPlaybackTest, EscRewindsAndPauseHoldsThePositionAndThePattern) {
  const double restartMs = during(5) + 1000;
  const double pauseMs = during(3, restartMs);
  const double resumeMs = pauseMs + 1000;
  const double quitMs = during(3, resumeMs);
  program.type({{kStartMs, kKeyF2}, {during(5), kKeyEsc}, {restartMs, kKeyF2}, {pauseMs, kKeyAltP},
                {resumeMs, kKeyAltP}, {quitMs, kKeyAltX}, {quitMs + 1000, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  const std::vector<FmStroke> strokes = FmStrokes(program.trace());
  const auto first = between(strokes, 0, restartMs), second = between(strokes, restartMs, resumeMs),
             third = between(strokes, resumeMs, quitMs + 1000);
  EXPECT_EQ(first.size(), 7u);   // Esc's pass plays step 6, then nothing more
  EXPECT_EQ(second.size(), 5u);  // after Esc, F2 begins again at step 0; Alt-P's pass plays step 4
  EXPECT_EQ(third.size(), 5u);   // Alt-P again goes on at step 5 up to Alt-X's pass
  ASSERT_FALSE(second.empty());
  ASSERT_FALSE(third.empty());
  const TextScreen& restarted = program.screenAt(second.front().ms + 40);
  EXPECT_EQ(restarted.text(3, 20, 32), markerRow(0)) << restarted.dump();
  EXPECT_EQ(restarted.text(3, 18, 1), "1");
  const TextScreen& paused = program.screenAt(second.back().ms + 40);
  const TextScreen& resumed = program.screenAt(third.front().ms + 40);
  EXPECT_EQ(resumed.text(3, 20, 32), markerRow(5)) << resumed.dump();
  for (int row = 5; row <= 7; ++row) EXPECT_EQ(resumed.text(row, 20, 32), paused.text(row, 20, 32)) << "no new roll";
  EXPECT_LT(third.front().ms - resumeMs, 5) << "the countdown ran out long ago";
}

// The main keyboard's + and - do what the grey ones do, for keyboards without a keypad.
TEST_F(WholeProgramPlaybackTest, TheGreyKeysAndTheMainPlusAndMinusChangeTheTempoFromTheNextStepOn) {
  const double slowerMs = during(8);
  program.type({{kStartMs, kKeyF2}, {during(3), kKeyGreyPlus}, {slowerMs, kKeyGreyMinus}, {slowerMs, kKeyGreyMinus},
                {during(14), kKeyMainPlus}, {during(16), kKeyMainMinus}, {during(18), kKeyEsc},
                {during(19), kKeyAltX}, {during(25), kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  const std::vector<FmStroke> strokes = FmStrokes(program.trace());
  ASSERT_EQ(strokes.size(), 20u);
  // + is read after step 3 and the pass plays step 4 at the old tempo; each further key likewise.
  for (std::size_t i = 1; i < strokes.size(); ++i) {
    const int expected = i <= 5 ? 188 : i <= 10 ? 183 : i == 11 ? 188 : i <= 16 ? 192 : i <= 18 ? 188 : 192;
    EXPECT_EQ(strokes[i].ticksSincePrevious, expected) << i;
  }
  EXPECT_EQ(program.screenAt(kStartMs).text(22, 19, 3), " 80");
  EXPECT_EQ(program.screenAt(strokes[6].ms).text(22, 19, 3), " 82");
  EXPECT_EQ(program.screenAt(strokes.back().ms).text(22, 19, 3), " 78");
}

TEST_F(WholeProgramPlaybackTest, F7AddsTheBassDrumAndF9F10SoundOnlyWhileStopped) {
  useBar(0, 0);
  const double playMs = kStartMs + 2000;
  program.type({{kStartMs, kKeyF9}, {kStartMs + 500, kKeyF10}, {kStartMs + 1000, kKeyF7},
                {kStartMs + 1500, kKeyF10}, {playMs, kKeyF2}, {during(2, playMs), kKeyF9},
                {during(3, playMs), kKeyF10}, {during(5, playMs), kKeyF7}, {during(9, playMs), kKeyEsc},
                {during(12, playMs), kKeyAltX}, {during(20, playMs), kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  const std::vector<FmStroke> strokes = FmStrokes(program.trace());
  ASSERT_EQ(strokes.size(), 3u + 11u);
  EXPECT_EQ(strokes[0].code, 0x30u);  // F9: the bass drum
  EXPECT_EQ(strokes[1].code, 0x28u);  // F10: the snare
  EXPECT_EQ(strokes[2].code, 0x38u);  // F10 with DB: both
  EXPECT_EQ(program.screenAt(kStartMs + 1400).text(22, 24, 6), "DB-On ");
  for (std::size_t i = 3; i < strokes.size(); ++i) {
    const int step = static_cast<int>(i - 3);
    if (step >= 1) {
      EXPECT_EQ(strokes[i].ticksSincePrevious, 188) << step << ": F9 and F10 add no stroke";
    }
    const unsigned bass = step <= 6 ? 0x10 : 0;  // F7 is read after step 5; its pass plays step 6
    EXPECT_EQ(strokes[i].code, 0x20u | bass | (step % 2 == 0 ? 1u : 0u)) << step;
  }
  EXPECT_EQ(program.screenAt(strokes.back().ms).text(22, 24, 6), "DB-Off");
}

}  // namespace
