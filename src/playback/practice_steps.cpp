/*
 * Plans swing, click and silence for each step and keeps the latest onsets in a ring. The run's
 * bar counter ties the calls together: BeginPracticeRun zeroes it, BeginPracticeBar passes it to
 * the trainer, PlanBarStep reads it, and EndPracticeBar advances it after the bar's last step.
 */
#include "playback/practice_steps.h"

#include <algorithm>
#include <array>

#include "common/bar_definition.h"
#include "common/practice_settings.h"
#include "devices/device_access.h"
#include "playback/tempo_trainer.h"

namespace {

std::int32_t runBar = 0;
std::array<StepOnset, kRememberedOnsets> onsets{};
std::uint64_t played = 0;

int SwingPercent() { return std::clamp<int>(PracticeSettings.SwingPercent, kStraightSwing, kMostSwing); }

bool ClickOnStep(int index) {
  const int every = std::clamp<int>(PracticeSettings.ClickEvery, 1, kMostClickEvery);
  return PracticeSettings.ClickOn && index % every == 0;
}

}  // namespace

std::uint64_t StepOnsetsPlayed() { return played; }

const StepOnset* RecentStepOnset(std::size_t back) {
  // The first test also keeps the unsigned subtraction below from wrapping while nothing has been
  // played.
  if (back >= played || back >= kRememberedOnsets) return nullptr;
  return &onsets[(played - 1 - back) % kRememberedOnsets];
}

bool IsGapBar(std::int32_t bar) {
  if (!PracticeSettings.GapOn || bar < 0) return false;
  const std::int32_t playing = std::max<std::int32_t>(PracticeSettings.GapPlayBars, 1);
  const std::int32_t silent = std::max<std::int32_t>(PracticeSettings.GapSilentBars, 0);
  // With 3 playing and 1 silent, bar 3 is a gap bar and bar 4 plays again; the minimum of 1 above
  // keeps the divisor from being zero.
  return bar % (playing + silent) >= playing;
}

std::int32_t PracticeBar() { return runBar; }

void BeginPracticeRun(PracticeRunKind kind) {
  runBar = 0;
  StartTrainer(kind == PracticeRunKind::Bar);
}

void BeginPracticeBar() { FollowTrainer(runBar); }

void EndPracticeBar() { ++runBar; }

std::uint16_t PracticeStep::StepTimeMs(std::uint16_t stepTime) const {
  return SwungStepTimeMs(stepTime, Swing, SwingPercent());
}

PracticeStep PlanBarStep(std::uint8_t step) {
  PracticeStep plan;
  if (SwingPercent() != kStraightSwing) {
    if (step % 2 == 1) {
      // An odd step always has its partner before it; an even one needs a step after it, so with
      // LastStep 6 step 6 stays unpaired.
      plan.Swing = SwingPart::Second;
    } else if (step < BarDefinition.LastStep) {
      plan.Swing = SwingPart::First;
    }
  }
  plan.Click = ClickOnStep(step);
  plan.Silent = IsGapBar(runBar);
  plan.Bar = runBar;
  return plan;
}

PracticeStep PlanCountInStep(int index) {
  PracticeStep plan;
  if (SwingPercent() != kStraightSwing) plan.Swing = index % 2 == 0 ? SwingPart::First : SwingPart::Second;
  plan.Click = ClickOnStep(index);
  plan.CountIn = true;
  return plan;
}

void RememberStepOnset(const StepOnset& onset) {
  onsets[played % kRememberedOnsets] = onset;
  ++played;
}
