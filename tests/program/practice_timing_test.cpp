// Timing hits against the steps as they sounded, and what the result shows of them: the nearest
// step, waiting for the step after a hit, the half step at either end, the bars; the
// recording's grids; the figures, the 5 ms classes and their block columns, the drift.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/practice_result_lines.h"
#include "playback/hit_timing.h"
#include "playback/tap_timing.h"
#include "playback/timing_figures.h"
#include "text/cp437.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;

struct Step {
  double ms;
  std::int16_t step;
  bool gap = false;
};

struct Expected {
  double offsetMs;
  std::int16_t step;
  int bar;
};

// Steps of 100 ticks (99.985 ms; half a step is 49.99 ms).
StepOnset OnsetOf(const Step& s) {
  StepOnset onset;
  onset.At = static_cast<std::int64_t>(std::llround(s.ms * kMs));
  onset.Step = s.step;
  onset.Tempo = 150;
  onset.StepTicks = 100;
  onset.GapBar = s.gap;
  return onset;
}

TEST(HitTimerTest, EachHitIsTimedAgainstTheNearestStepOnceItIsKnown) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<double> hitsMs;  // each hit comes after the steps before it in time have sounded
    std::vector<Expected> timed;
  };
  const std::vector<Step> twoBars = {{1000, 0}, {1100, 1}, {1200, 2}, {1300, 0}, {1400, 1}, {1500, 2}};
  const Case cases[] = {
      {"late and early", twoBars, {1012, 1093.5, 1260}, {{12, 0, 1}, {-6.5, 1, 1}, {-40, 0, 2}}},
      {"the middle goes to the earlier step", twoBars, {1150}, {{50, 1, 1}}},
      {"before the first step: within half a step only", twoBars, {940, 960}, {{-40, 0, 1}}},
      {"after the last step: within half a step only", twoBars, {1540, 1560}, {{40, 2, 2}}},
      // Swing: the long step lasts 150 ms, the short one 50 ms.
      {"uneven steps: the nearest all the same", {{1000, 0}, {1150, 1}, {1200, 2}, {1350, 3}}, {1070, 1080, 1176, 1270},
       {{70, 0, 1}, {-70, 1, 1}, {-24, 2, 1}, {70, 2, 1}}},
      {"a bar of one step is a bar every step", {{1000, 0}, {1100, 0}, {1200, 0}}, {1190}, {{-10, 0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HitTimer timer;
    std::size_t nextHit = 0;
    for (const Step& s : c.steps) {
      while (nextHit < c.hitsMs.size() && c.hitsMs[nextHit] < s.ms) {
        timer.hit(nextHit % 2 == 0 ? 'B' : 'S', static_cast<std::int64_t>(std::llround(c.hitsMs[nextHit] * kMs)));
        ++nextHit;
      }
      timer.stepSounded(OnsetOf(s), "014");
    }
    for (; nextHit < c.hitsMs.size(); ++nextHit) {
      timer.hit(nextHit % 2 == 0 ? 'B' : 'S', static_cast<std::int64_t>(std::llround(c.hitsMs[nextHit] * kMs)));
    }
    timer.finish();
    const std::vector<TimedHit>& timed = timer.timedHits();
    ASSERT_EQ(timed.size(), c.timed.size());
    for (std::size_t i = 0; i < timed.size(); ++i) {
      EXPECT_NEAR(timed[i].OffsetMs, c.timed[i].offsetMs, 1e-6) << i;
      EXPECT_EQ(timed[i].Step, c.timed[i].step) << i;
      EXPECT_EQ(timed[i].Bar, c.timed[i].bar) << i;
      EXPECT_EQ(timed[i].BarNumber, "014");
    }
    EXPECT_EQ(timer.firstStepAt(), OnsetOf(c.steps[0]).At);
  }
}

// A hit read before the step after it has sounded waits for it: it may lie nearer.
TEST(HitTimerTest, AHitWaitsForTheStepAfterIt) {
  HitTimer timer;
  timer.stepSounded(OnsetOf({1000, 0}), "014");
  timer.hit('B', 1070 * kMs);
  EXPECT_TRUE(timer.timedHits().empty());
  timer.stepSounded(OnsetOf({1100, 1, true}), "014");
  ASSERT_EQ(timer.timedHits().size(), 1u);
  EXPECT_NEAR(timer.timedHits()[0].OffsetMs, -30, 1e-6);
  EXPECT_TRUE(timer.timedHits()[0].GapBar);
  EXPECT_TRUE(timer.anySilentBar());
}

TEST(TapTimingTest, TapsAreTimedAgainstTheNotesOfTheirGrid) {
  struct Case {
    NoteGrid grid;
    std::vector<double> tapsMs;  // after the first tap
    std::vector<double> offsets;
  };
  // 16 steps of 188 ticks (187.97 ms).
  const double step = 188 * kTimerTickNanos / kMs;
  const Case cases[] = {
      {NoteGrid::Sixteenths, {0, step + 20, 2 * step - 30, 15 * step + 4}, {0, 20, -30, 4}},
      // Eighths: every second step is a note, so a tap on an odd step lies a step off one.
      {NoteGrid::Eighths, {0, step - 1, 3 * step + 10}, {0, step - 1, -step + 10}},
      {NoteGrid::Triplets, {0, step - 5, 11 * step + 1}, {0, -5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.grid));
    RecordedTaps taps(16, 188);
    std::vector<std::int64_t> arrivals;
    for (double ms : c.tapsMs) {
      taps.add('S', 0);
      arrivals.push_back(5000 * kMs + static_cast<std::int64_t>(std::llround(ms * kMs)));
    }
    const std::vector<TimedHit> timed = TimeTaps(taps, arrivals, c.grid, 80);
    ASSERT_EQ(timed.size(), c.offsets.size());
    for (std::size_t i = 0; i < timed.size(); ++i) EXPECT_NEAR(timed[i].OffsetMs, c.offsets[i], 1e-3) << i;
  }
}

std::vector<TimedHit> HitsOf(const std::vector<double>& offsets, const std::vector<int>& bars = {}) {
  std::vector<TimedHit> hits;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    TimedHit hit;
    hit.Drum = i % 3 == 2 ? 'S' : 'B';
    hit.OffsetMs = offsets[i];
    hit.Bar = bars.empty() ? 1 : bars[i];
    hits.push_back(hit);
  }
  return hits;
}

TEST(TimingFiguresTest, FiguresOfOffsetSets) {
  struct Case {
    std::vector<double> offsets;
    int bass, snare;
    double mean, spread, within10, within20;
  };
  const Case cases[] = {
      {{10, -10, 20, -20}, 3, 1, 0, std::sqrt(250.0), 0.5, 1},
      {{5}, 1, 0, 5, 0, 1, 1},
      {{-30, -30, -30}, 2, 1, -30, 0, 0, 0},
      {{}, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const TimingFigures f = FiguresOf(HitsOf(c.offsets));
    EXPECT_EQ(f.Hits, static_cast<int>(c.offsets.size()));
    EXPECT_EQ(f.BassHits, c.bass);
    EXPECT_EQ(f.SnareHits, c.snare);
    EXPECT_NEAR(f.MeanMs, c.mean, 1e-9);
    EXPECT_NEAR(f.SpreadMs, c.spread, 1e-9);
    EXPECT_DOUBLE_EQ(f.Within10, c.within10);
    EXPECT_DOUBLE_EQ(f.Within20, c.within20);
  }
}

// The class of an offset, the count of each class, and its column of blocks: full blocks for
// two half rows, a lower half block for one, rounded up so that one hit shows.
TEST(TimingFiguresTest, TheHistogramOfOffsetSets) {
  struct Case {
    std::vector<double> offsets;
    std::vector<std::pair<int, int>> classCounts;  // class (ms / 5), hits; the other classes none
    std::vector<std::string> rows;                 // 3 rows high; only the columns of the classes -2..2
  };
  const Case cases[] = {
      {{0, 2.4, -2.5, 1, -1, 0.5, 2.5, 7.5, 9, 12.4},
       {{0, 6}, {1, 1}, {2, 3}},
       {"    \xDB    ", "    \xDB   \xDC", "    \xDB \xDC \xDB"}},
      {{-5, -7, -5.5, 0}, {{-1, 3}, {0, 1}}, {"  \xDB      ", "  \xDB      ", "  \xDB \xDB    "}},
      {{-120, 60, 49, 51}, {{-10, 1}, {10, 3}}, {"         ", "         ", "         "}},
      {{}, {}, {"         ", "         ", "         "}},
  };
  for (const Case& c : cases) {
    const OffsetHistogram histogram = HistogramOf(HitsOf(c.offsets));
    OffsetHistogram expected{};
    for (const auto& [classIndex, hits] : c.classCounts) expected[static_cast<std::size_t>(classIndex + kOutermostClass)] = hits;
    EXPECT_EQ(histogram, expected);
    const std::vector<std::string> rows = HistogramRows(histogram, 3);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r].size(), static_cast<std::size_t>(2 * kClassCount - 1));
      EXPECT_EQ(rows[r].substr(2 * (kOutermostClass - 2), 9), c.rows[r]) << "row " << r;
    }
  }
  // The outermost classes, beyond 50 ms too, at the ends of the rows.
  const std::vector<std::string> edges = HistogramRows(HistogramOf(HitsOf({-120, 60, 49, 51})), 3);
  EXPECT_EQ(edges[2].front(), '\xDB');
  EXPECT_EQ(edges[1].front(), ' ');
  EXPECT_EQ(edges[0].back(), '\xDB');
}

TEST(TimingFiguresTest, TheDriftOfOffsetSets) {
  struct Case {
    int bars;
    std::vector<double> offsets;
    std::vector<int> barsOfHits;
    int perStretch;
    std::vector<DriftStretch> stretches;
  };
  const Case cases[] = {
      {8, {10, 20, -5, -15, -30}, {1, 4, 5, 8, 8}, 4, {{1, 4, 2, 15}, {5, 8, 3, -50.0 / 3}}},
      {2, {4, 8}, {2, 2}, 2, {{1, 2, 2, 6}}},
      {1, {3}, {1}, 1, {{1, 1, 1, 3}}},
      {10, {1}, {10}, 4, {{1, 4, 0, 0}, {5, 8, 0, 0}, {9, 10, 1, 1}}},
      {25, {1, 2}, {1, 25}, 8, {{1, 8, 1, 1}, {9, 16, 0, 0}, {17, 24, 0, 0}, {25, 25, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bars);
    EXPECT_EQ(BarsPerStretch(c.bars, kMostDriftStretches), c.perStretch);
    const std::vector<DriftStretch> drift = DriftOf(HitsOf(c.offsets, c.barsOfHits), c.bars, c.perStretch);
    ASSERT_EQ(drift.size(), c.stretches.size());
    for (std::size_t i = 0; i < drift.size(); ++i) {
      EXPECT_EQ(drift[i].FirstBar, c.stretches[i].FirstBar) << i;
      EXPECT_EQ(drift[i].LastBar, c.stretches[i].LastBar) << i;
      EXPECT_EQ(drift[i].Hits, c.stretches[i].Hits) << i;
      EXPECT_NEAR(drift[i].MeanMs, c.stretches[i].MeanMs, 1e-9) << i;
    }
  }
}

// A stretch's mean as a bar from the beat: a full block per 2.5 ms, a half block for the rest
// of 1.25 ms, beside the beat line towards the side the time went; cut at 20 ms.
TEST(TimingFiguresTest, TheDriftBarOfAMean) {
  const struct {
    double meanMs;
    std::string bar;
  } cases[] = {
      {0, "        \xB3        "},
      {1.25, "        \xB3\xDD       "},
      {2.5, "        \xB3\xDB       "},
      {-3.75, "      \xDE\xDB\xB3        "},
      {-0.5, "        \xB3        "},
      {31, "        \xB3\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"},
      {-20, "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xB3        "},
  };
  for (const auto& c : cases) EXPECT_EQ(DriftBar(c.meanMs), c.bar) << c.meanMs;
}

// The hits of the silent bars stand apart: the figures above are those of the played bars.
TEST(PracticeResultLinesTest, TheSilentBarsHitsStandApart) {
  std::vector<TimedHit> hits = HitsOf({4, -6, 10, -20, -30}, {1, 1, 2, 3, 3});
  hits[3].GapBar = hits[4].GapBar = true;
  PracticeResult result;
  result.Hits = hits;
  result.Bars = 4;
  result.SilentBars = true;
  const std::vector<std::string> lines = PracticeResultLines(result);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kResultRows));
  for (const std::string& line : lines) EXPECT_EQ(line.size(), static_cast<std::size_t>(kResultColumns));
  const auto at = [&](int row, std::string_view text) { return lines[static_cast<std::size_t>(row)].find(text); };
  EXPECT_EQ(at(0, " 3 Schl\x84ge: Bass 2, Snare 1"), 0u) << lines[0];
  EXPECT_NE(at(1, "+2,7 ms"), std::string::npos) << lines[1];
  EXPECT_EQ(at(14, " In den stillen Takten: 2 Schl\x84ge (Bass 2, Snare 0)"), 0u) << lines[14];
  EXPECT_NE(at(15, "Mittel -25,0 ms, Streuung 5,0 ms, innerhalb \xF1" "10 ms: 0 %"), std::string::npos) << lines[15];
  // The drift of the played bars: 1-4 in one stretch.
  EXPECT_NE(at(5, "  1-4     +2,7"), std::string::npos) << lines[5];
}

// An edited log line of any length fits the table: every line stays as wide as the window.
TEST(PracticeResultLinesTest, AnEarlierSessionOfAnyLengthFitsItsRow) {
  PracticeResult result;
  result.Hits = HitsOf({1});
  result.Now = PracticeLogEntry{"2027-01-04 12:43", "014 (config.tkt)", "80", 1, 1, 0, 100};
  result.Earlier = {PracticeLogEntry{std::string(200, '7'), "014 (config.tkt)", std::string(300, '8'), 123456789, -1e300,
                                     1e300, 100000}};
  result.SubjectTitle = std::string(100, 'T');
  const std::vector<std::string> lines = PracticeResultLines(result);
  for (const std::string& line : lines) EXPECT_EQ(line.size(), static_cast<std::size_t>(kResultColumns));
  EXPECT_EQ(lines[18].substr(0, 5), "   77") << lines[18];
}

TEST(TimingFiguresTest, AnOffsetIsWrittenWithItsSignAndADecimalComma) {
  EXPECT_EQ(OffsetText(3.25), "+3,2 ms");
  EXPECT_EQ(OffsetText(-12), "-12,0 ms");
  EXPECT_EQ(OffsetText(-0.04), "+0,0 ms");
}

}  // namespace
