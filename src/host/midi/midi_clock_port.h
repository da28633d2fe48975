#pragma once
// Where the clock output's messages go, one backend a file: a raw MIDI device or a named pipe,
// an ALSA sequencer port "KLOPF clock", a JACK port "clock_out" of the client "klopf". The
// sender hands each message over at its time, less handOverAhead(), from its own thread. A
// port that cannot be opened gives nullptr with the reason in `error`.

#include <cstdint>
#include <memory>
#include <string>

#include "host/midi/midi_clock_schedule.h"

namespace host {

class MidiClockPort {
 public:
  virtual ~MidiClockPort() = default;
  // False once the port has failed for good (it has said so in one line on stderr).
  virtual bool write(const TimedMidiMessage& message) = 0;
  // How long before its time a message must be handed over: a JACK cycle takes the messages of
  // its frames before the frames sound.
  virtual std::int64_t handOverAhead() const { return 0; }
};

// A character device (a raw MIDI port) or a named pipe. A pipe nobody reads yet is no failure:
// the messages are dropped until a reader opens it, and again after one leaves.
std::unique_ptr<MidiClockPort> openRawMidiClockPort(const std::string& path, std::string& error);
// `target`: "CLIENT:PORT" to connect to at once, or empty.
std::unique_ptr<MidiClockPort> openAlsaMidiClockPort(const std::string& target, std::string& error);
std::unique_ptr<MidiClockPort> openJackMidiClockPort(std::string& error);

}  // namespace host
