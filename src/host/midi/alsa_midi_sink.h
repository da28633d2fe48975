#pragma once
// MIDI out to the ALSA sequencer: an output port "KLOPF" of a client "KLOPF" that other
// programs can connect to, or that is connected to a given CLIENT:PORT at once. Messages go
// out directly as they come; in real time that is at the emulated moment of their last byte.

#include <memory>
#include <string>

#include "host/midi/midi_sink.h"

namespace host {

class AlsaMidiSink : public MidiSink {
 public:
  // `target`: "CLIENT:PORT" to connect to, or empty. Throws std::runtime_error without a
  // sequencer or when the target cannot be connected.
  explicit AlsaMidiSink(const std::string& target);
  ~AlsaMidiSink() override;

  void send(const MidiMessage& message, std::int64_t time) override;

 private:
  struct Sequencer;
  std::unique_ptr<Sequencer> sequencer_;
};

}  // namespace host
