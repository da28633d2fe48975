#pragma once
// The bar player: rolls a concrete pattern from the current bar's probabilities into its snare
// row ('S' or blank) and bass row ('B' or blank), and sounds one step of it on the millisecond
// countdown. PlayNextStep is the step driver: one step with the bar's bookkeeping, a new roll
// every Repetitions bars.

#include <cstdint>

#include "common/bar_definition.h"
#include "playback/practice_steps.h"

class TBarPlayer {
 public:
  // Blanks the rows for the current bar (the argument is not used: the bar's own LastStep is).
  explicit TBarPlayer(std::int16_t lastStep = 0);
  virtual ~TBarPlayer() = default;

  // Blanks entries 0..LastStep of both rows; called again whenever a new bar is loaded, so it
  // also has the grid, the repetition number and the step markers redrawn for the new bar.
  void Init(std::int16_t lastStep = 0);
  // Rolls a new pattern into both rows, step by step, the bass drum's test first.
  virtual void Roll();
  // Waits until the previous step has lasted its time, starts this step's time and sounds
  // CurrentStep as NextStep says. A tempo of 0 or below keeps the step time of the last valid
  // tempo.
  virtual void PlayStep(double tempo);

  DrumRow SnareRow{};
  DrumRow BassRow{};
  // Whether the rows hold a pattern of the current bar: rolled, or taps written in by the
  // recording. Init clears it.
  bool HoldsPattern = false;
  // How the next PlayStep plays its step under the practice settings: the step driver and the
  // count-in say; PlayStep takes it and leaves the drum computer's own step in its place.
  PracticeStep NextStep;

 private:
  std::uint16_t stepTime_;
};

// One roll test: true with the chance (p - 1) / 98; 0 and 1 never, 99 always.
bool RollHit(std::uint8_t probability);

// Whether PlayNextStep, called now, would begin by waiting: nothing plays, or the previous
// step's countdown still runs. False when a step is due at once.
bool NextStepMustWait();

// One step of playback: a roll when a new pattern is due, the views' redraws, the step, and
// the step and repetition counters.
void PlayNextStep(TBarPlayer& player);
