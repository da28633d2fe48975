// The MIDI clock input's reader on whatever bytes a master, a cable or a pipe delivers, in
// pieces whose lengths and arrival times the input chooses (times may stand still, never go
// back). The reader must count every clock, give a command only for a Start, Continue or Stop
// that came (Start and Continue at a clock's time, never before the piece that held the
// command), keep its spacing a number that is not negative, and the tempo playback would take
// from it within 20..220 once clamped.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>

#include "host/midi/midi_clock_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::MidiClockReader reader;
  std::int64_t at = 0;
  std::uint64_t clocks = 0, commandBytes = 0, commands = 0;
  std::size_t i = 0;
  while (i < size) {
    // A piece: one byte of its length (1..16) and the time since the last piece in 0.1 ms.
    const std::size_t length = 1 + (data[i] & 0x0F);
    at += static_cast<std::int64_t>(data[i] >> 4) * 100'000;
    ++i;
    const std::size_t end = std::min(size, i + length);
    const std::int64_t pieceAt = at;
    for (std::size_t k = i; k < end; ++k) {
      clocks += data[k] == 0xF8;
      commandBytes += data[k] == 0xFA || data[k] == 0xFB || data[k] == 0xFC;
    }
    reader.feed(data + i, end - i, at, [&](host::MidiClockReader::Transport, std::int64_t when) {
      ++commands;
      if (when > pieceAt) __builtin_trap();
    });
    i = end;
    const auto& measure = reader.measure();
    if (measure.clocks != clocks || commands > commandBytes) __builtin_trap();
    if (!(measure.spacing >= 0) || !(measure.smoothedSpacing >= 0)) __builtin_trap();
    if (measure.smoothedSpacing > 0) {
      const double tempo = std::clamp(60e9 / (24 * measure.smoothedSpacing), 20.0, 220.0);
      if (!(tempo >= 20 && tempo <= 220)) __builtin_trap();
    }
  }
  return 0;
}
