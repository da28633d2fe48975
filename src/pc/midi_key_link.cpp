/*
 * Types the key assigned to each note-on in a MIDI byte stream and raises the keyboard's interrupt
 * at the bytes' emulated arrival time. The parser is a member, so a message may be split between
 * calls. The Keyboard must be installed before the link is built.
 */
#include "pc/midi_key_link.h"

namespace pc {
namespace {

constexpr std::uint8_t kNoteOn = 0x90;

}  // namespace

std::uint16_t keyOfMidiMessage(const host::MidiMessage& message, const MidiNoteKeys& keys) {
  // The mask drops the channel (0x93 counts as 0x90); the size check guards the two reads below.
  if ((message.status() & 0xF0) != kNoteOn || message.bytes.size() != 3) return 0;
  const std::uint8_t note = message.bytes[1];
  const std::uint8_t velocity = message.bytes[2];
  if (velocity == 0) return 0;  // a note-on of velocity 0 is a note-off
  return keys[note & 0x7F];
}

MidiKeyLink::MidiKeyLink(Machine& machine, const MidiNoteKeys& keys)
    : machine_(machine), keyboard_(*machine.find<Keyboard>()), keys_(keys) {}

MidiKeyLink::~MidiKeyLink() { input_.reset(); }

void MidiKeyLink::listenTo(std::unique_ptr<host::MidiInput> input) { input_ = std::move(input); }

void MidiKeyLink::bytesArrived(const std::uint8_t* bytes, std::size_t count, std::int64_t arrivalNanos) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto message = parser_.feed(bytes[i]);
    if (!message) continue;
    const std::uint16_t key = keyOfMidiMessage(*message, keys_);
    if (key == 0) continue;
    const EmuTime arrivedAt = machine_.atHostTime(arrivalNanos);
    // A refused key raises no interrupt, and the remaining bytes are still parsed.
    if (!keyboard_.type(key, arrivedAt)) continue;
    auto guard = machine_.lock();
    machine_.requestInterrupt(Keyboard::kInterruptLine, arrivedAt);
  }
}

}  // namespace pc
