#include "playback/playback_commands.h"

#include <algorithm>

#include "common/playback_state.h"
#include "playback/midi_clock_playback.h"
#include "playback/playback_views.h"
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
  if (!PlaybackState.Playing) MidiClockGoesOn(PlaybackSettings.CountIn ? kCountInSteps : 0);
  if (!PlaybackState.Playing && PlaybackSettings.CountIn) {
    player.SnareRow[PlaybackState.CurrentStep] = ' ';
    player.BassRow[PlaybackState.CurrentStep] = ' ';
    for (int step = 0; step < kCountInSteps; ++step) player.PlayStep(PlaybackSettings.Tempo);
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

void PlayFaster() {
  PlaybackSettings.Tempo = std::min(PlaybackSettings.Tempo + kTempoStep, kMaxTempo);
  RedrawStatusInfo();
}

void PlaySlower() {
  PlaybackSettings.Tempo = std::max(PlaybackSettings.Tempo - kTempoStep, kMinTempo);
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
