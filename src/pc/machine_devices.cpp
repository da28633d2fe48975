// The devices that a PC of this program has besides its core chips, put on every new machine.

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {

void installDevices(Machine& machine) {
  machine.add(std::make_unique<Keyboard>());
  machine.setIntVector(Keyboard::kInterruptVector, &Keyboard::interruptHandler);
  machine.add(std::make_unique<Vga>(machine.bus(), machine.isVirtual()));
}

}  // namespace pc
