#pragma once
// MIDI in from the ALSA sequencer: an input port "KLOPF in" of a client "KLOPF in" that a kit's
// port is connected to (aconnect, a patchbay), or that connects itself to a given CLIENT:PORT
// at once. Each event the sequencer delivers is handed on as the bytes of its MIDI message.

#include <memory>
#include <string>

#include "host/midi/midi_input.h"
#include "host/midi/midi_input_thread.h"

namespace host {

class AlsaMidiInput : public MidiInput {
 public:
  // `source`: "CLIENT:PORT" to connect from, or empty. Throws std::runtime_error without a
  // sequencer or when the source cannot be connected.
  // `name`: the client's and its port's.
  AlsaMidiInput(const std::string& source, MidiBytesHandler handler, const char* name = "KLOPF in");
  ~AlsaMidiInput() override;

 private:
  struct Sequencer;
  bool readReady(std::int64_t arrivalNanos);

  MidiBytesHandler handler_;
  std::unique_ptr<Sequencer> sequencer_;
  std::unique_ptr<MidiInputThread> thread_;  // last: it stops before the sequencer closes
};

}  // namespace host
