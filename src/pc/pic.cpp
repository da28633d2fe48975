/*
 * Tracks requests, masks and lines in service for two chained interrupt chips. A request waits in
 * irr until acknowledge() moves it to isr and hands back its vector and request time; an
 * end-of-interrupt command on the chip's even port then frees the line. The queries and
 * acknowledge() share one priority search, so they agree on which line comes next.
 */
#include "pc/pic.h"

namespace pc {
namespace {
constexpr int kCascadeLine = 2;
}

Pic::Pic() {
  master_.vectorBase = 0x08;
  slave_.vectorBase = 0x70;
  // The BIOS leaves the timer, keyboard and cascade lines open and the rest masked.
  master_.imr = 0xB8;
  slave_.imr = 0xFF;
  master_.imr &= static_cast<std::uint8_t>(~(1u << kCascadeLine));
}

int Pic::Chip::deliverableLine(std::uint8_t extraRequests) const {
  const std::uint8_t requests = static_cast<std::uint8_t>((irr | extraRequests) & ~imr);
  for (int line = 0; line < 8; ++line) {
    if (isr & (1u << line)) return -1;  // this and every lower priority waits for its EOI
    if (requests & (1u << line)) return line;
  }
  return -1;
}

int Pic::slaveDeliverable() const { return slave_.deliverableLine(0); }

bool Pic::request(int line, EmuTime t) {
  Chip& chip = line < 8 ? master_ : slave_;
  const int bit = line & 7;
  // A lost request leaves the pending one's time as it was. A line in service can take a new
  // request, since acknowledging cleared its irr bit.
  if (chip.irr & (1u << bit)) return false;
  chip.irr |= static_cast<std::uint8_t>(1u << bit);
  chip.requestTime[bit] = t;
  return true;
}

int Pic::deliverableLine() const {
  const int slaveLine = slaveDeliverable();
  const std::uint8_t cascade = slaveLine >= 0 ? (1u << kCascadeLine) : 0;
  const int line = master_.deliverableLine(cascade);
  return line == kCascadeLine && slaveLine >= 0 ? 8 + slaveLine : line;
}

bool Pic::hasDeliverable() const { return deliverableLine() >= 0; }

std::optional<EmuTime> Pic::deliverableRequestTime() const {
  const int line = deliverableLine();
  if (line < 0) return std::nullopt;
  return (line < 8 ? master_ : slave_).requestTime[line & 7];
}

std::optional<Pic::Delivery> Pic::acknowledge() {
  const int line = deliverableLine();
  if (line < 0) return std::nullopt;
  if (line >= 8) {  // through the cascade: in service on both chips
    const int slaveLine = line - 8;
    master_.isr |= static_cast<std::uint8_t>(1u << kCascadeLine);
    slave_.irr &= static_cast<std::uint8_t>(~(1u << slaveLine));
    slave_.isr |= static_cast<std::uint8_t>(1u << slaveLine);
    return Delivery{line, static_cast<std::uint8_t>(slave_.vectorBase + slaveLine), slave_.requestTime[slaveLine]};
  }
  master_.isr |= static_cast<std::uint8_t>(1u << line);
  master_.irr &= static_cast<std::uint8_t>(~(1u << line));
  return Delivery{line, static_cast<std::uint8_t>(master_.vectorBase + line), master_.requestTime[line]};
}

void Pic::Chip::endOfInterrupt(std::uint8_t command) {
  if ((command & 0xE0) == 0x60) {  // specific EOI for the line in bits 0-2
    isr &= static_cast<std::uint8_t>(~(1u << (command & 7)));
    return;
  }
  for (int line = 0; line < 8; ++line) {  // non-specific: the highest priority in service
    // Only a higher priority can interrupt a line in service, so the lowest set bit is the line
    // taken last of those still in service.
    if (isr & (1u << line)) {
      isr &= static_cast<std::uint8_t>(~(1u << line));
      return;
    }
  }
}

std::uint8_t Pic::Chip::read(bool dataPort) const {
  if (dataPort) return imr;
  return readIsr ? isr : irr;
}

void Pic::Chip::write(bool dataPort, std::uint8_t value) {
  if (!dataPort) {
    if (value & 0x10) {  // ICW1: start of initialisation
      initStep = 2;
      expectIcw4 = value & 0x01;
      imr = 0;
      isr = 0;
      irr = 0;
      readIsr = false;
    } else if ((value & 0x18) == 0x08) {  // OCW3
      if (value & 0x02) readIsr = value & 0x01;
    } else if ((value & 0x18) == 0x00 && (value & 0x20)) {  // OCW2 with EOI
      endOfInterrupt(value);
    }
    return;
  }
  // After ICW1 the next two or three data-port writes are consumed as initialisation words; only
  // at step 0 does a write set the mask.
  switch (initStep) {
    case 2:
      vectorBase = value & 0xF8;
      initStep = 3;
      return;
    case 3:  // cascade wiring: fixed on the AT
      initStep = expectIcw4 ? 4 : 0;
      return;
    case 4:  // mode: 8086 mode, normal EOI assumed
      initStep = 0;
      return;
    default:
      imr = value;
  }
}

std::uint8_t Pic::readPort(std::uint16_t port, EmuTime) {
  Chip& chip = port < 0xA0 ? master_ : slave_;
  return chip.read(port & 1);
}

void Pic::writePort(std::uint16_t port, std::uint8_t value, EmuTime) {
  Chip& chip = port < 0xA0 ? master_ : slave_;
  chip.write(port & 1, value);
}

}  // namespace pc
