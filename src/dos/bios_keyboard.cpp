/*
 * Offers key and mouse services by passing each call to the emulated PC's keyboard.
 */
#include "dos/bios_keyboard.h"

#include "devices/device_access.h"

namespace dos {
namespace {
// Looked up on every call, so a machine exchanged through UseMachine is picked up at once.
pc::Keyboard& keyboard() { return *devices::TheMachine().find<pc::Keyboard>(); }
}  // namespace

bool KeyWaiting() { return keyboard().waiting(); }

std::uint16_t ReadKey() {
  // An interrupt need not bring a key, so the buffer is tried again after each one.
  for (;;) {
    if (auto key = keyboard().pop()) return *key;
    WaitForInterrupt();  // the keyboard's own interrupt or the next timer tick
  }
}

bool StuffKey(std::uint16_t code) { return keyboard().push(code); }

std::optional<MouseEvent> ReadMouseEvent() { return keyboard().popMouse(); }
void StuffMouseEvent(const MouseEvent& event) { keyboard().pushMouse(event); }
MouseEvent MouseState() { return keyboard().mouseState(); }

}  // namespace dos
