#pragma once
// One complete MIDI message: a status byte and its data bytes (a system exclusive message
// from 0xF0 to 0xF7).

#include <cstdint>
#include <vector>

namespace host {

struct MidiMessage {
  std::vector<std::uint8_t> bytes;

  std::uint8_t status() const { return bytes.empty() ? 0 : bytes[0]; }
};

}  // namespace host
