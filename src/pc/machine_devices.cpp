// The devices that a PC of this program has besides its core chips, put on every new machine.

#include "pc/machine.h"

namespace pc {

void installDevices(Machine& machine) {
  (void)machine;
}

}  // namespace pc
