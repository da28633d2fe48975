#pragma once
// The BIOS keyboard services (INT 16h) and the mouse driver, over the emulated PC's one
// keyboard buffer.

#include <cstdint>
#include <optional>

#include "pc/keyboard.h"

namespace dos {

// Is a key waiting? (INT 16h, function 1; the key stays in the buffer.)
bool KeyWaiting();
// Takes the next key, waiting for one if none is there (INT 16h, function 0).
std::uint16_t ReadKey();
// Puts a key code into the buffer as if it had been typed; false when the buffer is full.
bool StuffKey(std::uint16_t code);
// The emulated time at which the key ReadKey gave last arrived (typed at the terminal, played
// on a drum pad; for a key put in by the program, the time it was read), when that key was
// `code`: once, so that a second command with no key of its own behind it (a click on the
// status line) is told apart. None otherwise.
std::optional<pc::EmuTime> TakeKeyArrival(std::uint16_t code);

using pc::MouseEvent;
std::optional<MouseEvent> ReadMouseEvent();
void StuffMouseEvent(const MouseEvent& event);
MouseEvent MouseState();

}  // namespace dos
