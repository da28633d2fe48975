#pragma once
// Connects a host MIDI input (host/midi/midi_input.h) to an emulated PC's keyboard: the note-on of a
// note that the key table names (velocity above 0, any channel) is typed as that key, as a key
// typed at the terminal is, with the time the note's last byte arrived from the device, and
// raises the keyboard's interrupt line at that time, so that a reader halted in
// WaitForInterrupt goes on at that moment. Everything else in the stream (note-offs, note-ons of velocity 0, other
// messages, System Exclusive, real-time bytes) passes without a key. Which note is which key
// is the program's to say. The machine must outlive the link.

#include <array>
#include <cstdint>
#include <memory>

#include "host/midi/midi_byte_parser.h"
#include "host/midi/midi_input.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace pc {

// The key code typed for each note number; 0: none.
using MidiNoteKeys = std::array<std::uint16_t, 128>;

// The key a message types, if any: 0 for none.
std::uint16_t keyOfMidiMessage(const host::MidiMessage& message, const MidiNoteKeys& keys);

class MidiKeyLink {
 public:
  MidiKeyLink(Machine& machine, const MidiNoteKeys& keys);
  ~MidiKeyLink();
  MidiKeyLink(const MidiKeyLink&) = delete;
  MidiKeyLink& operator=(const MidiKeyLink&) = delete;

  // The handler for a MidiInput: bytes of the stream, in order, from one thread at a time.
  void bytesArrived(const std::uint8_t* bytes, std::size_t count, std::int64_t arrivalNanos);
  // Reads from `input` from now on (opened with a handler that calls bytesArrived); the link
  // owns it and stops it first when it goes.
  void listenTo(std::unique_ptr<host::MidiInput> input);

 private:
  Machine& machine_;
  Keyboard& keyboard_;
  const MidiNoteKeys keys_;
  host::MidiByteParser parser_;
  std::unique_ptr<host::MidiInput> input_;  // last: its thread stops first
};

}  // namespace pc
