#pragma once
// MIDI out to the ALSA sequencer: an output port "KLOPF" of a client "KLOPF" that other
// programs can connect to, or that is connected to a given CLIENT:PORT at once. Messages go
// out directly as they come; in real time that is at the emulated moment of their last byte.

#include <memory>
#include <string>

#include "host/midi/midi_sink.h"

namespace host {

// `target`: "CLIENT:PORT" to connect to, or empty. nullptr with the reason in `error` without
// a sequencer or when the target cannot be connected.
std::unique_ptr<MidiSink> makeAlsaMidiSink(const std::string& target, std::string& error);

}  // namespace host
