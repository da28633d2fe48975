#pragma once
// MIDI in from a path: a raw MIDI device (/dev/snd/midiC1D0, a USB kit's port) or a named pipe
// that another program writes MIDI bytes into. A pipe stays open for reading across its
// writers: the input holds a writing end of its own, so a writer that closes is no end of the
// stream (and no endless wake-ups), and the next writer's bytes come in as the first one's did.
// A device that goes away (unplugged) ends the reading with one line on stderr.

#include <memory>
#include <string>

#include "host/midi/midi_input.h"
#include "host/midi/midi_input_thread.h"

namespace host {

class RawMidiInput : public MidiInput {
 public:
  // Throws std::runtime_error when the path cannot be opened or is neither a character device
  // nor a named pipe.
  RawMidiInput(const std::string& path, MidiBytesHandler handler);
  ~RawMidiInput() override;

 private:
  bool readReady(std::int64_t arrivalNanos);

  std::string path_;
  MidiBytesHandler handler_;
  int fd_ = -1;
  int keepOpen_ = -1;  // a named pipe's own writing end
  std::unique_ptr<MidiInputThread> thread_;  // last: it stops before the descriptors close
};

}  // namespace host
