#pragma once
// What the practice settings make of the steps the bar player plays, and what the hit timing
// reads of them.
//
// A practice run begins when playback starts from the top (cmStart with the position at step
// 0 of the first repetition, the bar editor's trial play, a song) and counts its bars from 0,
// across a song's rows. Under the gap setting the last GapSilentBars of every GapPlayBars +
// GapSilentBars bars are gap bars: their steps run and are timed, nothing of their drums sounds.
// Swing shapes each pair of steps of a bar (steps 0 and 1, 2 and 3 ...; the last step of a bar
// of an odd number of steps stays straight); the click sounds on steps 0, N, 2N ... of each bar
// and the eight count-in steps, 10 ms of 1 kHz on the PC speaker in every sound mode, and the
// step's drums follow it.
//
// The hit timing reads the onsets: for each step played (count-in included), the emulated
// time at which its drums sounded, with swing, human error and a click before them; in a gap
// bar the time at which they would have sounded. Steps played outside the step driver and the count-in
// (recording's playback) are remembered too, as bar -1 like the count-in.

#include <cstddef>
#include <cstdint>

#include "playback/practice_hooks.h"
#include "playback/step_time.h"


// The click: 10 ms of 1 kHz on the PC speaker, which the drums of the other sound modes leave
// free.
constexpr unsigned kPracticeClickMs = 10;
constexpr std::uint16_t kPracticeClickHz = 1000;

// How many steps have been played since the program started, each remembered in turn.
std::uint64_t StepOnsetsPlayed();
// The step played `back` steps before the last one (0: the last one), while it is one of the
// last kRememberedOnsets; nullptr otherwise.
const StepOnset* RecentStepOnset(std::size_t back = 0);
constexpr std::size_t kRememberedOnsets = 64;

// Whether bar `bar` of a practice run (from 0) is a gap bar under the settings in force.
bool IsGapBar(std::int32_t bar);
// The bar of the practice run that plays now, or plays next between two bars.
std::int32_t PracticeBar();

// --- For the step driver, the count-in, the trial play and songs ---

enum class PracticeRunKind : std::uint8_t {
  Bar,   // the trainer sets its start tempo
  Song,  // the rows give the tempo; the trainer adds its offset to each (TrainedRowTempo)
};
void BeginPracticeRun(PracticeRunKind kind);
// At the start of each bar: the trainer's tempo for it.
void BeginPracticeBar();
// When a bar has played to its end.
void EndPracticeBar();

// How the next PlayStep plays its step. The default is the drum computer's own step: straight,
// no click, sounding, remembered as bar -1.
struct PracticeStep {
  SwingPart Swing = SwingPart::Unpaired;
  bool Click = false;
  bool Silent = false;
  bool CountIn = false;
  std::int32_t Bar = -1;

  // The time of this step when a straight step lasts `stepTime` ms.
  std::uint16_t StepTimeMs(std::uint16_t stepTime) const;
};
// Step `step` of BarDefinition in the practice run's current bar.
PracticeStep PlanBarStep(std::uint8_t step);
// Step `index` (0..7) of the count-in.
PracticeStep PlanCountInStep(int index);

// Remembers the step PlayStep sounds now (or, silent, would sound).
void RememberStepOnset(const StepOnset& onset);
