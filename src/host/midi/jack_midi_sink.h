#pragma once
// MIDI out through JACK: a port "midi_out" of the client "klopf". Each message goes out in the
// server's cycle at the frame of its emulated time, as far behind the present as the sound of
// the same moment through the JACK audio output, so that a drum on MIDI sounds with the rest.

#include <memory>
#include <string>

#include "host/midi/midi_sink.h"

namespace host {

// nullptr with the reason in `error` when no JACK server answers or it refuses the port.
std::unique_ptr<MidiSink> makeJackMidiSink(std::string& error);

}  // namespace host
