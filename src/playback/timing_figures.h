#pragma once
// What a drummer wants to know of a set of timed hits: how many per drum, the mean offset (ahead
// of the beat or behind it), the spread (standard deviation), the share within 10 and 20 ms,
// the offsets in classes of 5 ms, and the drift: the mean per stretch of bars, which shows
// whether the time rushes or drags.

#include <array>
#include <span>
#include <vector>

#include "playback/hit_timing.h"

struct TimingFigures {
  int Hits = 0;
  int BassHits = 0;
  int SnareHits = 0;
  double MeanMs = 0;
  double SpreadMs = 0;   // standard deviation of the offsets
  double Within10 = 0;   // share of hits within +-10 ms, 0..1
  double Within20 = 0;
};

TimingFigures FiguresOf(std::span<const TimedHit> hits);

// Classes of 5 ms centred on the beat: class 0 holds -2.5 up to (not including) +2.5 ms. From
// -50 to +50 ms; an offset beyond counts in the outermost class of its side.
constexpr int kClassMs = 5;
constexpr int kOutermostClass = 10;
constexpr int kClassCount = 2 * kOutermostClass + 1;
using OffsetHistogram = std::array<int, kClassCount>;  // index 0: the class of -50 ms

int ClassOf(double offsetMs);  // -kOutermostClass..kOutermostClass
OffsetHistogram HistogramOf(std::span<const TimedHit> hits);

struct DriftStretch {
  int FirstBar = 1;
  int LastBar = 1;
  int Hits = 0;       // 0: no hit fell in these bars
  double MeanMs = 0;
};

// The bars per stretch for a playback of `bars` bars: 4 (a phrase; all of them when fewer),
// doubled until there are at most `mostStretches`.
int BarsPerStretch(int bars, int mostStretches);
// The stretches of bars 1..bars, each with the mean offset of its hits.
std::vector<DriftStretch> DriftOf(std::span<const TimedHit> hits, int bars, int barsPerStretch);
