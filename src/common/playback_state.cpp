/*
 * Holds the two playback records and puts them back to their start values.
 */
#include "common/playback_state.h"

PlaybackSettingsRecord PlaybackSettings;
PlaybackStateRecord PlaybackState;

void SetPlaybackStartValues() {
  PlaybackSettings = PlaybackSettingsRecord{};
  // The atomic RepeatCounter makes this record impossible to assign as a whole, so its fields are
  // reset one by one.
  PlaybackState.Playing = false;
  PlaybackState.CurrentStep = 0;
  PlaybackState.RepeatCounter = 0;
}
