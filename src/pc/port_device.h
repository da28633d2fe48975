#pragma once
// A device on the emulated port bus: it answers reads and takes writes of the ports it claims.

#include <cstdint>

#include "pc/emu_time.h"

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t readPort(std::uint16_t port, EmuTime t) = 0;
  virtual void writePort(std::uint16_t port, std::uint8_t value, EmuTime t) = 0;
};

}  // namespace pc
