/*
 * Translates a voice code into the drums to strike, and a drum into the note number set in
 * StartSettings. PlayMidiCode uses both in turn, sending the notes in the order the table gives
 * them.
 */
#include "sound/midi_drum_notes.h"

#include "common/start_settings_record.h"

namespace {

struct NoteOrder {
  std::uint8_t code;
  std::array<MidiDrum, 3> drums;
};

constexpr std::array<NoteOrder, 8> kNoteOrders = {{
    {0x20, {MidiDrum::None, MidiDrum::None, MidiDrum::None}},
    {0x21, {MidiDrum::HiHat, MidiDrum::None, MidiDrum::None}},
    {0x28, {MidiDrum::Snare, MidiDrum::None, MidiDrum::None}},
    {0x29, {MidiDrum::HiHat, MidiDrum::Snare, MidiDrum::None}},
    {0x30, {MidiDrum::Bass, MidiDrum::None, MidiDrum::None}},
    {0x31, {MidiDrum::HiHat, MidiDrum::Bass, MidiDrum::None}},
    {0x38, {MidiDrum::Snare, MidiDrum::Bass, MidiDrum::None}},
    {0x39, {MidiDrum::Snare, MidiDrum::Bass, MidiDrum::HiHat}},
}};

}  // namespace

// The whole code must match: 0x39 gives snare, bass, hi-hat, while a code outside the table gives
// three None entries and so no note.
std::array<MidiDrum, 3> MidiDrumsOfVoiceCode(std::uint8_t code) {
  for (const NoteOrder& order : kNoteOrders) {
    if (order.code == code) return order.drums;
  }
  return {MidiDrum::None, MidiDrum::None, MidiDrum::None};
}

std::uint8_t MidiDrumNote(MidiDrum drum) {
  switch (drum) {
    case MidiDrum::Bass:
      return static_cast<std::uint8_t>(StartSettings.MidiNoteBass & 0xFF);
    case MidiDrum::Snare:
      return static_cast<std::uint8_t>(StartSettings.MidiNoteSnare & 0xFF);
    case MidiDrum::HiHat:
      return static_cast<std::uint8_t>(StartSettings.MidiNoteHiHat & 0xFF);
    case MidiDrum::None:
      break;
  }
  // 0 is also a valid MIDI note number, so callers test for None first.
  return 0;
}
