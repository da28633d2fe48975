// The terminal's key decoder on whatever bytes a terminal sends: the first byte splits the
// rest into the pieces the reads deliver, then the escape timeout passes.

#include <cstdint>
#include <string_view>

#include "host/terminal/terminal_key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] % 16 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  host::TerminalKeyDecoder decoder;
  decoder.addSequence("\x1bOq", 0x4F00);
  host::TerminalKeyDecoder::Events events;
  for (std::size_t at = 0; at < bytes.size(); at += piece) decoder.feed(bytes.substr(at, piece), events);
  decoder.resolveTimeout(events);
  if (decoder.pending()) __builtin_trap();  // a timeout takes everything that waits
  return 0;
}
