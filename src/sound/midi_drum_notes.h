#pragma once
// Which MIDI notes a step's VoiceCode strikes in the MIDI sound mode, in the order the mode
// sends them, with the drums' note numbers of the start settings; the notes are released a
// stroke's length later.

#include <array>
#include <cstdint>

enum class MidiDrum : std::uint8_t { None, Bass, Snare, HiHat };

// The note-ons of the code in the order they are sent; MidiDrum::None fills the rest.
std::array<MidiDrum, 3> MidiDrumsOfVoiceCode(std::uint8_t code);
// The drum's note number (MidiNoteBass, MidiNoteSnare, MidiNoteHiHat); 0 for none.
std::uint8_t MidiDrumNote(MidiDrum drum);

constexpr unsigned kMidiStrokeMs = 80;  // note-on to note-off
