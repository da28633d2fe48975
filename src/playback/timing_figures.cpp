/*
 * Reduces a set of timed hits to summary figures, a histogram and a drift list, each computed
 * afresh from the hits without shared state. BarsPerStretch picks a width that DriftOf can take to
 * limit its number of stretches. ClassOf supplies the bin for HistogramOf.
 */
#include "playback/timing_figures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPhraseBars = 4;

double Share(int count, int of) { return of == 0 ? 0 : static_cast<double>(count) / of; }

}  // namespace

TimingFigures FiguresOf(std::span<const TimedHit> hits) {
  TimingFigures figures;
  figures.Hits = static_cast<int>(hits.size());
  if (hits.empty()) return figures;
  double sum = 0;
  int within10 = 0, within20 = 0;
  for (const TimedHit& hit : hits) {
    (hit.Drum == 'S' ? figures.SnareHits : figures.BassHits) += 1;
    sum += hit.OffsetMs;
    within10 += std::fabs(hit.OffsetMs) <= 10 ? 1 : 0;
    within20 += std::fabs(hit.OffsetMs) <= 20 ? 1 : 0;
  }
  figures.MeanMs = sum / figures.Hits;
  // A second pass, because the deviations need the finished mean; the sum is divided by the number
  // of hits, not one less.
  double squares = 0;
  for (const TimedHit& hit : hits) squares += (hit.OffsetMs - figures.MeanMs) * (hit.OffsetMs - figures.MeanMs);
  figures.SpreadMs = std::sqrt(squares / figures.Hits);
  figures.Within10 = Share(within10, figures.Hits);
  figures.Within20 = Share(within20, figures.Hits);
  return figures;
}

int ClassOf(double offsetMs) {
  // Floor after adding a half sends ties upward: 2.5 ms gives class 1, -2.5 ms gives class 0.
  const int raw = static_cast<int>(std::floor(offsetMs / kClassMs + 0.5));
  return std::clamp(raw, -kOutermostClass, kOutermostClass);
}

OffsetHistogram HistogramOf(std::span<const TimedHit> hits) {
  OffsetHistogram histogram{};
  for (const TimedHit& hit : hits) ++histogram[static_cast<std::size_t>(ClassOf(hit.OffsetMs) + kOutermostClass)];
  return histogram;
}

int BarsPerStretch(int bars, int mostStretches) {
  // For 30 bars and at most 5 stretches, 4 bars would make 8 stretches, so the width doubles to 8
  // and makes 4.
  int perStretch = std::clamp(bars, 1, kPhraseBars);
  while ((bars + perStretch - 1) / perStretch > std::max(mostStretches, 1)) perStretch *= 2;
  return perStretch;
}

std::vector<DriftStretch> DriftOf(std::span<const TimedHit> hits, int bars, int barsPerStretch) {
  std::vector<DriftStretch> stretches;
  barsPerStretch = std::max(barsPerStretch, 1);
  for (int first = 1; first <= bars; first += barsPerStretch) {
    DriftStretch stretch;
    stretch.FirstBar = first;
    // The last stretch may be shorter: 10 bars by 4 end with bars 9 to 10.
    stretch.LastBar = std::min(first + barsPerStretch - 1, bars);
    double sum = 0;
    for (const TimedHit& hit : hits) {
      if (hit.Bar < stretch.FirstBar || hit.Bar > stretch.LastBar) continue;
      ++stretch.Hits;
      sum += hit.OffsetMs;
    }
    // A stretch without hits keeps mean 0 and is still listed, so the bars stay gapless.
    if (stretch.Hits > 0) stretch.MeanMs = sum / stretch.Hits;
    stretches.push_back(stretch);
  }
  return stretches;
}
