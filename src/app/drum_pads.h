#pragma once
// Drum pads: a MIDI kit or keyboard on the host's MIDI input plays the bass drum and the snare
// as F9 and F10 do. The bass drum's notes are M_BD of the start settings and the General MIDI
// bass drums 35 and 36, the snare's M_SNARE and 38 and 40; the start settings' notes come
// first where they meet the others (and M_BD before M_SNARE when both are the same note).

#include "dos/midi_keys.h"

// The key of each note, from StartSettings.
dos::MidiNoteKeys DrumPadKeys();
// Opens the MIDI input with DrumPadKeys(), once the start settings are read.
void StartDrumPads();
void StopDrumPads();
