#pragma once
// The host's MIDI input as keys of the one BIOS keyboard buffer, for a program whose notes
// stand for keys (a drum pad for a function key): StartMidiKeys opens the input that
// KLOPF_MIDI_IN names (nothing when it is not set; one line on stderr when it cannot be opened,
// and the program goes on without it) and types, from the input's own thread, the key of
// every note-on whose note the table names, at the moment the note arrived. It runs on the
// machine that is switched on; it stops at StopMidiKeys() and at exit, before the machine.
// Notes that come faster than the program reads their keys are merged or dropped by the
// keyboard's rules for strikes; the stop says how many in one line on stderr, when any were.

#include <functional>

#include "pc/midi_key_link.h"

namespace dos {

using pc::MidiNoteKeys;

// False when no input is read (none set, or it cannot be opened).
// `keysSound` tells, on the program's thread, whether a key the program reads now makes its
// sound (a strike that only counts for its time is never too old to be read).
bool StartMidiKeys(const MidiNoteKeys& keys, std::function<bool()> keysSound = {});
void StopMidiKeys();

}  // namespace dos
