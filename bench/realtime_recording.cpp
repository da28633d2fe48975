/*
 * Puts a new machine in place, then starts sample output, loads the voices, installs the timer and
 * turns the click on last, once its tempo is set.
 */
#include "realtime_recording.h"

#include <string>

#include "common/playback_state.h"
#include "config/start_settings.h"
#include "devices/device_access.h"
#include "playback/millisecond_timer.h"
#include "sound/card_voice_outputs.h"
#include "sound/premixed_voices.h"
#include "sound/sound_mode.h"
#include "sound/voc_output.h"

void StartRealtimeRecording() {
  // The environment still decides the remaining options; clock and audio are overridden.
  pc::MachineConfig config = pc::MachineConfig::fromEnvironment();
  config.clock = pc::ClockMode::Real;
  config.audio = "null";
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  StartSettings.SbPort = 0x220;
  StartSettings.SbDma = 1;
  InstallCardVoiceOutputs();
  SoundMode = smVoc;
  VocStart();
  const std::string data = KLOPF_DATA_DIR;
  LoadVoices(data + "/Bass.voc", data + "/Snare.voc", data + "/HiHat.voc");
  InstallMillisecondTimer();
  PlaybackSettings.Tempo = 120;
  MillisecondTimer.ClickTempo = 120;
  PlaybackState.RepeatCounter = 0;
  MillisecondTimer.ClickMode = 1;
}

void EndRealtimeRecording() {
  // Teardown silences the click first and drops the machine last, after the timer and sample
  // output set up on it.
  MillisecondTimer.ClickMode = 0;
  RemoveMillisecondTimer();
  VocStop();
  devices::UseMachine(nullptr);
}
