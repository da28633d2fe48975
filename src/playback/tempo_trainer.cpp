/*
 * Tempo moves by differences: offsetInForce holds the trainer offset last applied, and
 * FollowTrainer adds only what has grown since. StartTrainer zeroes it, so it has to run before
 * the first bar is followed. Song rows take the whole offset on their own tempo instead.
 */
#include "playback/tempo_trainer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/playback_state.h"
#include "common/practice_settings.h"
#include "playback/playback_views.h"

namespace {

double offsetInForce = 0;

double WithinTempoRange(double tempo) { return std::clamp(tempo, kMinTempo, kMaxTempo); }

double StartTempo() { return WithinTempoRange(PracticeSettings.TrainerStartTempo); }
double EndTempo() { return WithinTempoRange(PracticeSettings.TrainerEndTempo); }

// Moves Tempo to `tempo` and lets the tempo view show it.
void SetTempo(double tempo) {
  if (tempo == PlaybackSettings.Tempo) return;
  PlaybackSettings.Tempo = tempo;
  RedrawStatusInfo();
}

}  // namespace

double TrainerOffset(std::int32_t bars) {
  const double span = EndTempo() - StartTempo();
  const int every = std::max<int>(PracticeSettings.TrainerEveryBars, 1);
  // Whole-number division makes the steps: with step 5 every 4 bars, bars 0 to 3 give 0 and bar 4
  // gives 5. The step's sign is dropped, since the span gives the direction.
  const double grown = std::abs(static_cast<double>(PracticeSettings.TrainerStep)) * (std::max(bars, 0) / every);
  return std::copysign(std::min(grown, std::fabs(span)), span);
}

void StartTrainer(bool setStartTempo) {
  offsetInForce = 0;
  if (PracticeSettings.TrainerOn && setStartTempo) SetTempo(StartTempo());
}

void FollowTrainer(std::int32_t bar) {
  if (!PracticeSettings.TrainerOn) return;
  const double offset = TrainerOffset(bar);
  if (offset == offsetInForce) return;
  SetTempo(WithinTempoRange(PlaybackSettings.Tempo + offset - offsetInForce));
  offsetInForce = offset;
}

double TrainedRowTempo(double rowTempo, std::int32_t bar) {
  if (!PracticeSettings.TrainerOn) return rowTempo;
  // Recorded too, so FollowTrainer at the same bar adds nothing twice.
  offsetInForce = TrainerOffset(bar);
  return WithinTempoRange(rowTempo + offsetInForce);
}
