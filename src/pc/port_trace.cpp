/*
 * Writes a text trace in which each record is a time from stamp followed by the rest of the line.
 */
#include "pc/port_trace.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace pc {

PortTrace::PortTrace(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
  // Throwing here means the destructor does not run, so fclose never gets a null file.
  if (file_ == nullptr) throw std::runtime_error("cannot create trace file " + path + ": " + std::strerror(errno));
}

PortTrace::~PortTrace() { std::fclose(file_); }

void PortTrace::stamp(EmuTime t) {
  // The remainder is padded to six digits: 1500 ns prints as 0.001500, not 0.1500.
  std::fprintf(file_, "%lld.%06lld ", static_cast<long long>(t / kNanosPerMs),
               static_cast<long long>(t % kNanosPerMs));
}

void PortTrace::portOut(EmuTime t, std::uint16_t port, std::uint8_t value) {
  stamp(t);
  std::fprintf(file_, "out %04x %02x\n", port, value);
}

void PortTrace::portIn(EmuTime t, std::uint16_t port, std::uint8_t value) {
  stamp(t);
  std::fprintf(file_, "in %04x %02x\n", port, value);
}

void PortTrace::interrupt(EmuTime t, std::uint8_t vector, int line) {
  stamp(t);
  std::fprintf(file_, "int %02x irq %d\n", vector, line);
}

void PortTrace::event(EmuTime t, const std::string& text) {
  stamp(t);
  std::fprintf(file_, "%s\n", text.c_str());
}

}  // namespace pc
