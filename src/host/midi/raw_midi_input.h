#pragma once
// MIDI in from a path: a raw MIDI device (/dev/snd/midiC1D0, a USB kit's port) or a named pipe
// that another program writes MIDI bytes into. A pipe stays open for reading across its
// writers: the input holds a writing end of its own, so a writer that closes is no end of the
// stream (and no endless wake-ups), and the next writer's bytes come in as the first one's did.
// A device that goes away (unplugged) ends the reading with one line on stderr. A terminal is
// refused: its keys are the program's.

#include <memory>
#include <string>

#include "host/midi/midi_input.h"

namespace host {

// nullptr with the reason in `error` when the path cannot be opened, is a terminal, or is
// neither a character device nor a named pipe.
std::unique_ptr<MidiInput> makeRawMidiInput(const std::string& path, MidiBytesHandler handler, std::string& error);

}  // namespace host
