/*
 * Lays out the grid's notes as made-up step onsets, gives them to a HitTimer before the taps, and
 * returns the hits it timed.
 */
#include "playback/tap_timing.h"

#include <algorithm>
#include <cmath>

std::vector<TimedHit> TimeTaps(const RecordedTaps& taps, const std::vector<std::int64_t>& arrivals, NoteGrid grid,
                               double tempo) {
  const std::size_t count = std::min(taps.Taps.size(), arrivals.size());
  if (count == 0) return {};
  const int spacing = grid == NoteGrid::Eighths ? 2 : 1;
  HitTimer timer;
  const std::int64_t start = arrivals[0];
  for (int step = 0; step < taps.StepCount; step += spacing) {
    StepOnset note;
    // Reckoned from the first tap each time, so rounding errors do not add up from step to step.
    note.At = start + std::llround(step * taps.StepLength * kTimerTickNanos);
    note.Step = static_cast<std::int16_t>(step);
    note.Tempo = tempo;
    note.StepTicks = static_cast<std::uint16_t>(spacing * taps.StepLength);
    timer.stepSounded(note, {});
  }
  for (std::size_t i = 0; i < count; ++i) timer.hit(taps.Taps[i].Drum, arrivals[i]);
  timer.finish();
  return timer.timedHits();
}
