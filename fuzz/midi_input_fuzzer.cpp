// The MIDI input's parser on whatever bytes a kit, a cable or a pipe delivers, fed in the
// pieces the first byte chooses, each message looked at for a key as the drum pads do. Every
// message must be whole (a status first, data after it, a System Exclusive closed by 0xF7), and
// however broken the stream was, a note-on after it is a key again.

#include <cstdint>
#include <vector>

#include "host/midi/midi_byte_parser.h"
#include "pc/midi_key_link.h"

namespace {

constexpr std::uint16_t kKey = 0x4300;

void CheckWhole(const host::MidiMessage& message) {
  const std::vector<std::uint8_t>& bytes = message.bytes;
  if (bytes.empty() || bytes[0] < 0x80) __builtin_trap();
  const bool exclusive = bytes[0] == 0xF0;
  if (exclusive && bytes.back() != 0xF7) __builtin_trap();
  for (std::size_t i = 1; i + (exclusive ? 1 : 0) < bytes.size(); ++i) {
    if (bytes[i] >= 0x80) __builtin_trap();
  }
  if (!exclusive && bytes.size() > 3) __builtin_trap();
}

}  // namespace

// AddressSanitizer keeps freed blocks back, up to 256 MB of their requested sizes, to catch a
// use after the free. This target frees a message of one to three bytes for nearly every byte
// it feeds, and each such block takes many times its size there: the default grew the process
// to 1.1 GB (it leaks nothing, and its corpus stays near 10 KB). 16 MB still holds the blocks
// of hundreds of runs.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  pc::MidiNoteKeys keys{};
  keys[36] = kKey;
  keys[data[0] & 0x7F] = kKey;
  host::MidiByteParser parser;
  std::size_t typed = 0;
  const auto feed = [&](std::uint8_t byte) {
    if (auto message = parser.feed(byte)) {
      CheckWhole(*message);
      if (pc::keyOfMidiMessage(*message, keys) != 0) ++typed;
    }
  };
  for (std::size_t i = 1; i < size; ++i) feed(data[i]);
  const std::size_t before = typed;
  for (std::uint8_t byte : {std::uint8_t{0x99}, std::uint8_t{36}, std::uint8_t{100}}) feed(byte);
  if (typed != before + 1) __builtin_trap();
  return 0;
}
