#include "playback/tbar_player.h"

#include <algorithm>
#include <utility>

#include "common/playback_state.h"
#include "devices/device_access.h"
#include "dos/dos_random.h"
#include "playback/midi_clock_playback.h"
#include "playback/millisecond_timer.h"
#include "playback/playback_views.h"
#include "playback/practice_hooks.h"
#include "playback/step_time.h"
#include "sound/pc_speaker.h"
#include "sound/play_voice.h"

namespace {

std::size_t StepCount() { return static_cast<std::size_t>(std::clamp<int>(BarDefinition.LastStep + 1, 0, kMaxSteps)); }

// The step's time with the human error drawn on every step (also when it is 0), kept within
// the countdown's range.
std::uint16_t WithJitter(std::uint16_t stepTime) {
  const int humanError = std::max<int>(PlaybackSettings.HumanError, 0);
  const int jitter = static_cast<int>(dos::Random(static_cast<std::uint32_t>(2 * humanError + 1))) - humanError;
  return static_cast<std::uint16_t>(std::clamp<int>(stepTime + jitter, 0, 0xFFFF));
}

// In the speaker modes the drums follow the click on the speaker.
void SoundPracticeClick() {
  SpeakerTone(kPracticeClickHz);
  DelayMs(kPracticeClickMs);
  SpeakerOff();
}

}  // namespace

TBarPlayer::TBarPlayer(std::int16_t lastStep) : stepTime_(kStartStepTimeMs) { Init(lastStep); }

void TBarPlayer::Init(std::int16_t /*lastStep*/) {
  std::fill_n(SnareRow.begin(), StepCount(), ' ');
  std::fill_n(BassRow.begin(), StepCount(), ' ');
  HoldsPattern = false;
  // A new bar is loaded: the views that show the bar follow it at once, not at the next start.
  RedrawBarViews();
}

bool RollHit(std::uint8_t probability) {
  const auto r = static_cast<std::uint8_t>(dos::Random(98) + 1);
  return r < probability;
}

void TBarPlayer::Roll() {
  for (std::size_t i = 0; i < StepCount(); ++i) {
    if (PlaybackSettings.Simultaneous) {
      BassRow[i] = RollHit(BarDefinition.BassProbability[i]) ? 'B' : ' ';
      SnareRow[i] = RollHit(BarDefinition.SnareProbability[i]) ? 'S' : ' ';
    } else if (RollHit(BarDefinition.BassProbability[i])) {
      BassRow[i] = 'B';
      SnareRow[i] = ' ';
    } else {
      SnareRow[i] = RollHit(BarDefinition.SnareProbability[i]) ? 'S' : ' ';
      BassRow[i] = ' ';
    }
  }
  HoldsPattern = true;
}

void TBarPlayer::PlayStep(double tempo) {
  const PracticeStep plan = std::exchange(NextStep, PracticeStep{});
  stepTime_ = StepTimeMs(tempo, stepTime_);
  const std::uint16_t countdown = WithJitter(plan.StepTimeMs(stepTime_));
  // The countdown drops by one a tick: it cannot reach 0 before the tick it stands at.
  const std::uint16_t left = MillisecondTimer.StepCountdown.load();
  WaitUntil([] { return MillisecondTimer.StepCountdown.load() == 0; }, left > 0 ? left - 1u : 0u);
  MillisecondTimer.StepCountdown.store(MidiClockStep(countdown, stepTime_));
  // The countdown runs meanwhile: a click before the drums does not stretch the step.
  if (plan.Click) SoundPracticeClick();
  const std::size_t step = PlaybackState.CurrentStep;
  const StepOnset onset{devices::TheMachine().now(), plan.Bar, static_cast<std::int16_t>(step), tempo, stepTime_,
                        plan.Silent, plan.CountIn, plan.Click};
  RememberStepOnset(onset);
  if (!plan.CountIn) NoteStepOnset(onset);  // the count-in is not played along to
  if (!plan.Silent) PlayVoice(BassRow[step], SnareRow[step], BarDefinition.HiHatMarks[step]);
}

bool NextStepMustWait() { return !PlaybackState.Playing || MillisecondTimer.StepCountdown.load() != 0; }

void PlayNextStep(TBarPlayer& player) {
  PlaybackStateRecord& state = PlaybackState;
  if (state.CurrentStep > BarDefinition.LastStep) {
    state.CurrentStep = 0;
    state.RepeatCounter = 0;
  }
  if (state.CurrentStep == 0) BeginPracticeBar();
  if (state.CurrentStep == 0 && state.RepeatCounter == 0) {
    player.Roll();
    RedrawBarGrid();
    RedrawRepeat();
  }
  RedrawStepMarkers();
  player.NextStep = PlanBarStep(state.CurrentStep);
  player.PlayStep(PlaybackSettings.Tempo);
  ++state.CurrentStep;
  if (state.CurrentStep == BarDefinition.LastStep + 1) {
    if (state.RepeatCounter >= PlaybackSettings.Repetitions - 1) {
      state.RepeatCounter = 0;
    } else {
      ++state.RepeatCounter;
      RedrawRepeat();
    }
    state.CurrentStep = 0;
    EndPracticeBar();
  }
}
