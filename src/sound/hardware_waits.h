#pragma once
// Waits that the card driver counts in loop passes and port reads. They last as long as on
// the PCs the program was written for, not as long as a modern core takes for the count:
// a port read on the ISA bus takes about a microsecond, an empty loop pass about 30 ns.

#include <cstdint>

#include "devices/device_access.h"

constexpr std::uint32_t kLoopPassNanos = 30;

// An empty loop of that many passes.
inline void BusyLoop(std::uint32_t passes) { DelayUs(static_cast<unsigned>(std::uint64_t{passes} * kLoopPassNanos / 1000)); }

// Asks `ready` up to `reads` times, each read lasting `readMicros`; true as soon as it says
// yes. On the real-time clock the time, not the count, bounds the wait.
template <class Ready>
bool PollPortReads(std::uint32_t reads, unsigned readMicros, Ready&& ready) {
  pc::Machine& machine = devices::TheMachine();
  const pc::EmuTime deadline = machine.now() + static_cast<pc::EmuTime>(reads) * readMicros * 1000;
  for (std::uint32_t i = 0; i < reads; ++i) {
    if (ready()) return true;
    if (machine.now() >= deadline) return false;
    DelayUs(readMicros);
  }
  return false;
}
