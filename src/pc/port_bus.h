#pragma once
// The I/O port bus. Devices claim port ranges; a read of an unclaimed port gives 0xFF (the
// floating bus of a PC), a write to one is dropped.

#include <array>
#include <cstdint>

#include "pc/port_device.h"

namespace pc {

class PortTrace;

class PortBus {
 public:
  PortBus();
  void claim(std::uint16_t first, std::uint16_t last, PortDevice& device);
  void release(PortDevice& device);
  void setTrace(PortTrace* trace) { trace_ = trace; }

  std::uint8_t read(std::uint16_t port, EmuTime t);
  void write(std::uint16_t port, std::uint8_t value, EmuTime t);

 private:
  std::array<PortDevice*, 0x10000> owners_{};
  PortTrace* trace_ = nullptr;
};

}  // namespace pc
