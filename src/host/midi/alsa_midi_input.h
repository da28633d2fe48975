#pragma once
// MIDI in from the ALSA sequencer: an input port "KLOPF in" of a client "KLOPF in" that a kit's
// port is connected to (aconnect, a patchbay), or that connects itself to a given CLIENT:PORT
// at once. Each event the sequencer delivers is handed on as the bytes of its MIDI message.

#include <memory>
#include <string>

#include "host/midi/midi_input.h"

namespace host {

// `source`: "CLIENT:PORT" to connect from, or empty. nullptr with the reason in `error` without
// a sequencer or when the source cannot be connected. `name`: the client's and its port's.
std::unique_ptr<MidiInput> makeAlsaMidiInput(const std::string& source, MidiBytesHandler handler,
                                             std::string& error, const char* name = "KLOPF in");

}  // namespace host
