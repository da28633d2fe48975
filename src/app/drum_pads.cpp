#include "app/drum_pads.h"

#include <initializer_list>

#include "common/playback_state.h"
#include "common/practice_settings.h"
#include "config/start_settings.h"
#include "tv/event.h"

namespace {

constexpr std::initializer_list<int> kGeneralMidiBassDrums = {35, 36};
constexpr std::initializer_list<int> kGeneralMidiSnares = {38, 40};

// A note outside the table is ignored, so such a start setting simply adds no pad.
void SetKey(dos::MidiNoteKeys& keys, int note, std::uint16_t key) {
  if (note >= 0 && note < static_cast<int>(keys.size())) keys[static_cast<std::size_t>(note)] = key;
}

// F9 and F10 strike the drums only while nothing plays, or while practising with them
// sounding; a pad hit played along to a running bar counts only for its time.
bool PadHitsSound() { return !PlaybackState.Playing || PracticeSettings.HitsSound; }

}  // namespace

dos::MidiNoteKeys DrumPadKeys() {
  dos::MidiNoteKeys keys{};
  for (int note : kGeneralMidiBassDrums) SetKey(keys, note, kbF9);
  for (int note : kGeneralMidiSnares) SetKey(keys, note, kbF10);
  // Later entries overwrite earlier ones. With MidiNoteSnare at 36, note 36 changes from F9 to
  // F10, unless MidiNoteBass is 36 too.
  SetKey(keys, StartSettings.MidiNoteSnare, kbF10);
  SetKey(keys, StartSettings.MidiNoteBass, kbF9);
  return keys;
}

void StartDrumPads() { dos::StartMidiKeys(DrumPadKeys(), PadHitsSound); }

void StopDrumPads() { dos::StopMidiKeys(); }
