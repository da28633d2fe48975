#pragma once
// Turns a stream of MIDI bytes, as they leave a serial MIDI port, into messages: status
// bytes start messages, running status repeats the last channel status for further data,
// system exclusive runs to 0xF7, real-time bytes (0xF8-0xFF) pass at once without
// disturbing a message in progress. Data bytes without a status are dropped.

#include <cstdint>
#include <optional>

#include "host/midi/midi_message.h"

namespace host {

class MidiByteParser {
 public:
  // The message that this byte completes, if any.
  std::optional<MidiMessage> feed(std::uint8_t byte);

 private:
  std::uint8_t runningStatus_ = 0;  // 0: none
  MidiMessage pending_;
  std::size_t expected_ = 0;         // data bytes the pending message still needs
  bool inSysEx_ = false;
};

}  // namespace host
