#include "dos/bios_keyboard.h"

#include "devices/device_access.h"

namespace dos {
namespace {
pc::Keyboard& keyboard() { return *devices::TheMachine().find<pc::Keyboard>(); }

// The key ReadKey gave last, with its arrival, until TakeKeyArrival takes it.
struct LastKey {
  std::uint16_t code = 0;
  pc::EmuTime arrivedAt = 0;
  bool taken = true;
};
LastKey lastKey;
}  // namespace

bool KeyWaiting() { return keyboard().waiting(); }

std::uint16_t ReadKey() {
  for (;;) {
    if (auto key = keyboard().popKeystroke()) {
      lastKey = {key->code, key->arrivedAt.value_or(devices::TheMachine().now()), false};
      return key->code;
    }
    WaitForInterrupt();  // the keyboard's own interrupt or the next timer tick
  }
}

bool StuffKey(std::uint16_t code) { return keyboard().push(code); }

std::optional<pc::EmuTime> TakeKeyArrival(std::uint16_t code) {
  if (lastKey.taken || lastKey.code != code) return std::nullopt;
  lastKey.taken = true;
  return lastKey.arrivedAt;
}

std::optional<MouseEvent> ReadMouseEvent() { return keyboard().popMouse(); }
void StuffMouseEvent(const MouseEvent& event) { keyboard().pushMouse(event); }
MouseEvent MouseState() { return keyboard().mouseState(); }

}  // namespace dos
