#pragma once
// KLOPF_TRACE=FILE: every port access, interrupt delivered and DMA transfer, one line each with
// its emulated time in milliseconds, e.g. "188.000000 out 0388 bd".

#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/emu_time.h"

namespace pc {

class PortTrace {
 public:
  explicit PortTrace(const std::string& path);  // throws std::runtime_error
  ~PortTrace();
  PortTrace(const PortTrace&) = delete;
  PortTrace& operator=(const PortTrace&) = delete;

  void portOut(EmuTime t, std::uint16_t port, std::uint8_t value);
  void portIn(EmuTime t, std::uint16_t port, std::uint8_t value);
  void interrupt(EmuTime t, std::uint8_t vector, int line);
  // Free-form event of a device, such as a DMA transfer: "<time> <text>".
  void event(EmuTime t, const std::string& text);

 private:
  void stamp(EmuTime t);
  std::FILE* file_;
};

}  // namespace pc
