/*
 * Routes a port access through a table with one owner pointer per port, so lookup is a plain
 * index; where claims overlap, the later one wins.
 */
#include "pc/port_bus.h"

#include "pc/port_trace.h"

namespace pc {

PortBus::PortBus() { owners_.fill(nullptr); }

void PortBus::claim(std::uint16_t first, std::uint16_t last, PortDevice& device) {
  // The counter is 32 bits wide because a 16-bit one would wrap at 0xFFFF and never end.
  for (std::uint32_t p = first; p <= last; ++p) owners_[p] = &device;
}

void PortBus::release(PortDevice& device) {
  for (auto& owner : owners_) {
    if (owner == &device) owner = nullptr;
  }
}

std::uint8_t PortBus::read(std::uint16_t port, EmuTime t) {
  PortDevice* owner = owners_[port];
  const std::uint8_t value = owner != nullptr ? owner->readPort(port, t) : 0xFF;
  if (trace_ != nullptr) trace_->portIn(t, port, value);
  return value;
}

void PortBus::write(std::uint16_t port, std::uint8_t value, EmuTime t) {
  if (trace_ != nullptr) trace_->portOut(t, port, value);
  if (PortDevice* owner = owners_[port]) owner->writePort(port, value, t);
}

}  // namespace pc
