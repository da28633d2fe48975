#include "playback/quantise_taps.h"

#include <algorithm>
#include <cstdlib>

#include "common/bar_definition.h"
#include "playback/tbar_player.h"

RecordedTaps::RecordedTaps(int stepCount, std::uint16_t stepLength)
    : StepCount(std::clamp(stepCount, 0, kMaxRecordedSteps)), StepLength(stepLength) {
  for (int k = 0; k < StepCount; ++k) {
    BeatTimes[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(kRecordWindowMs - k * stepLength);
  }
}

bool RecordedTaps::add(char drum, std::uint16_t time) {
  if (Taps.size() >= kMaxTaps) return false;
  Taps.push_back({drum, time});
  return true;
}

namespace {

// How far from a step's start a tap may lie: one and a half steps for eighths (they use only
// the even steps), half a step otherwise.
int Tolerance(NoteGrid grid, std::uint16_t stepLength) {
  return grid == NoteGrid::Eighths ? stepLength / 2 + stepLength : stepLength / 2;
}

void SetHiHat(NoteGrid grid) {
  for (int step = 0; step <= BarDefinition.LastStep && step < kMaxSteps; ++step) {
    const bool hiHat = grid == NoteGrid::Triplets || step % 2 == 0;
    BarDefinition.HiHatMarks[static_cast<std::size_t>(step)] = hiHat ? 'X' : ' ';
  }
}

}  // namespace

void QuantiseTaps(const RecordedTaps& taps, NoteGrid grid, TBarPlayer& player, std::vector<std::size_t>* dropped) {
  if (dropped != nullptr) dropped->clear();
  player.Init(BarDefinition.LastStep);
  const int tolerance = Tolerance(grid, taps.StepLength);
  std::size_t i = 0;  // tap
  int b = 1;          // beat: step b - 1
  while (i < taps.Taps.size() && b <= taps.StepCount) {
    if (grid == NoteGrid::Eighths && b % 2 == 0) {
      ++b;
      continue;
    }
    const std::size_t step = static_cast<std::size_t>(b - 1);
    const TapRecord& tap = taps.Taps[i];
    // Milliseconds the tap came after the step's start; negative before it.
    const auto d = static_cast<std::int16_t>(taps.BeatTimes[step] - tap.Time);
    if (std::abs(d) < tolerance) {
      player.BassRow[step] = tap.Drum == 'B' ? 'B' : ' ';
      player.SnareRow[step] = tap.Drum == 'S' ? 'S' : ' ';
      ++i;
      ++b;
    } else if (taps.BeatTimes[step] < tap.Time) {
      if (dropped != nullptr) dropped->push_back(i);
      ++i;  // before the step's window: a second tap of the step before, dropped
    } else {
      ++b;  // after the step's window: the step stays without a hit
    }
  }
  for (; dropped != nullptr && i < taps.Taps.size(); ++i) dropped->push_back(i);  // after the last step's window
  SetHiHat(grid);
  player.HoldsPattern = true;
}
