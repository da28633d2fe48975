#pragma once
// MIDI in through JACK: a port "midi_in" of the client "klopf" that a kit's port is connected
// to. Each event's time is the frame it carries in the server's cycle, on the host's clock.

#include <memory>
#include <string>

#include "host/midi/midi_input.h"

namespace host {

// nullptr with the reason in `error` when no JACK server answers or it refuses the port.
std::unique_ptr<MidiInput> makeJackMidiInput(MidiBytesHandler handler, std::string& error,
                                             const char* portName = "midi_in");

}  // namespace host
