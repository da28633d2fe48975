#pragma once
// ALSA's library prints its own complaints (a missing card, no sequencer) to stderr, where
// they would land on the terminal; the program reports its failures itself, in one line.
// Every user of ALSA (the sequencer's MIDI ports, SDL's audio through ALSA) silences it first.

namespace host {

void quietAlsaLibraryErrors();

}  // namespace host
