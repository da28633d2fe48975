#pragma once
// The program's only door to hardware: port access, interrupt vectors, the interrupt flag and
// calibrated waits, on the emulated PC that is switched on.

#include <cstdint>
#include <memory>

#include "pc/machine.h"

using InterruptHandler = pc::InterruptHandler;

void PortOut(std::uint16_t port, std::uint8_t value);
std::uint8_t PortIn(std::uint16_t port);
InterruptHandler GetIntVector(std::uint8_t number);
void SetIntVector(std::uint8_t number, InterruptHandler handler);
void DisableInterrupts();
void EnableInterrupts();
// Waits n milliseconds; also with interrupts disabled, inside a handler.
void DelayMs(unsigned n);
// Waits n microseconds (the short pauses that hardware protocols need).
void DelayUs(unsigned n);
// The processor's halt, for the body of a wait loop: returns after the next interrupt.
void WaitForInterrupt();
// The halt in a wait loop: returns once `condition` holds, looking at it after every interrupt;
// the same as `while (!condition()) WaitForInterrupt();` at a fraction of the host's cost.
// `quietTicks`: it cannot hold after any of the timer's next that many interrupts (a countdown
// of them that stands at quietTicks + 1); the host then sleeps through them.
void WaitUntil(bool (*condition)());
void WaitUntil(bool (*condition)(), std::uint32_t quietTicks);
// The nap of a loop with nothing to do: returns once a key or a mouse event waits.
void WaitForInput();

namespace devices {

// The machine behind the operations above. The first call switches on one configured from the
// environment (KLOPF_AUDIO, KLOPF_TRACE, KLOPF_CLOCK, and the devices' own settings); when
// that cannot be done (a trace file that cannot be created) it says why in one line on stderr
// and ends the program with exit code 1.
pc::Machine& TheMachine();
// Switches on the given machine instead (tests, the script player) after switching off any
// other; nullptr just switches off.
void UseMachine(std::unique_ptr<pc::Machine> machine);

}  // namespace devices
