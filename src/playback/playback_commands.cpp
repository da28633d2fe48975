/*
 * Carries out the playback commands by changing PlaybackState and PlaybackSettings. Starting,
 * stopping and pausing also tell the MIDI clock. Only the count-in plays steps here; the bar's own
 * steps follow once Playing is set.
 */
#include "playback/playback_commands.h"

#include <algorithm>

#include "common/playback_state.h"
#include "playback/midi_clock_playback.h"
#include "playback/playback_views.h"
#include "playback/practice_steps.h"
#include "playback/tbar_player.h"
#include "sound/play_voice.h"

namespace {

constexpr int kCountInSteps = 8;
constexpr double kTempoStep = 2;

}  // namespace

void StartPlayback(TBarPlayer& player) {
  RedrawBarGrid();
  if (PlaybackState.CurrentStep > BarDefinition.LastStep) {
    PlaybackState.CurrentStep = 0;
    PlaybackState.RepeatCounter = 0;
  }
  // From the top a practice run begins (paused in between, it goes on).
  if (!PlaybackState.Playing && PlaybackState.CurrentStep == 0 && PlaybackState.RepeatCounter == 0) {
    BeginPracticeRun(PracticeRunKind::Bar);
  }
  // Told before the count-in plays, so that the clock knows these eight steps are not the bar's.
  if (!PlaybackState.Playing) MidiClockGoesOn(PlaybackSettings.CountIn ? kCountInSteps : 0);
  if (!PlaybackState.Playing && PlaybackSettings.CountIn) {
    // CurrentStep stands still through the count-in, so all eight steps sound this one column,
    // which keeps only its hi-hat mark.
    player.SnareRow[PlaybackState.CurrentStep] = ' ';
    player.BassRow[PlaybackState.CurrentStep] = ' ';
    for (int step = 0; step < kCountInSteps; ++step) {
      player.NextStep = PlanCountInStep(step);
      player.PlayStep(PlaybackSettings.Tempo);
    }
  }
  PlaybackState.Playing = true;
}

void StopPlayback() {
  PlaybackState.RepeatCounter = 0;
  PlaybackState.CurrentStep = 0;
  PlaybackState.Playing = false;
  MidiClockStops(false);
}

void PausePlayback() {
  PlaybackState.Playing = !PlaybackState.Playing;
  if (PlaybackState.Playing) {
    MidiClockGoesOn();
  } else {
    MidiClockStops(true);
  }
}

// The bound holds the step inside 20..220, but never turns it round: a tempo below 20 (which
// the options dialog admits) stays where it is on -, one above 220 on +.
void PlayFaster() {
  const double tempo = PlaybackSettings.Tempo;
  // 219 gives min(221, 220) = 220; 230 gives min(232, 230) and stays at 230.
  PlaybackSettings.Tempo = std::min(tempo + kTempoStep, std::max(kMaxTempo, tempo));
  RedrawStatusInfo();
}

void PlaySlower() {
  const double tempo = PlaybackSettings.Tempo;
  // The mirror of PlayFaster: 21 gives max(19, 20) = 20, and 15 gives max(13, 15) = 15.
  PlaybackSettings.Tempo = std::max(tempo - kTempoStep, std::min(kMinTempo, tempo));
  RedrawStatusInfo();
}

void HitBass() {
  if (!PlaybackState.Playing) PlayVoice('B', ' ', ' ');
}

void HitSnare() {
  if (!PlaybackState.Playing) PlayVoice(' ', 'S', ' ');
}

void ToggleDb() {
  PlaybackSettings.DbOn = !PlaybackSettings.DbOn;
  RedrawStatusInfo();
}
