#pragma once
// The pair of 8259 interrupt controllers, as a PC/AT wires them: lines 0-7 on the master
// (ports 0x20/0x21), lines 8-15 on the slave (0xA0/0xA1) cascaded through master line 2.
//
// What matters here: the mask registers, one pending request per line (a request that arrives
// while one is pending is lost), fully nested priority (line 0 highest; a line in service blocks
// itself and every lower one until its end of interrupt), non-specific and specific end of
// interrupt, reading the request or in-service register after OCW3, and the vector bases set by
// the initialisation words (8 and 0x70 as the BIOS leaves them). Left out: rotation, special
// mask mode, polling, level-triggered mode and auto end of interrupt.

#include <cstdint>
#include <optional>

#include "pc/port_device.h"

namespace pc {

class Pic : public PortDevice {
 public:
  struct Delivery {
    int line;
    std::uint8_t vector;
    EmuTime requestedAt;
  };

  Pic();

  // An edge on interrupt line 0-15; returns false when the request is lost (one pending).
  bool request(int line, EmuTime t);
  // The request the processor would take now, if any, without taking it.
  bool hasDeliverable() const;
  // When the request that acknowledge() would take was made; nothing when there is none.
  std::optional<EmuTime> deliverableRequestTime() const;
  // The processor takes the highest-priority deliverable request: it moves into service.
  std::optional<Delivery> acknowledge();

  std::uint8_t readPort(std::uint16_t port, EmuTime t) override;
  void writePort(std::uint16_t port, std::uint8_t value, EmuTime t) override;

 private:
  struct Chip {
    std::uint8_t irr = 0, isr = 0, imr = 0;
    std::uint8_t vectorBase = 0;
    bool readIsr = false;
    int initStep = 0;  // >0 while initialisation words are expected
    bool expectIcw4 = false;
    EmuTime requestTime[8] = {};
    // Highest-priority line that is requested, unmasked and not blocked by one in service.
    int deliverableLine(std::uint8_t extraRequests) const;
    void endOfInterrupt(std::uint8_t command);
    std::uint8_t read(bool dataPort) const;
    void write(bool dataPort, std::uint8_t value);
  };

  int slaveDeliverable() const;
  // The line 0-15 that acknowledge() would take, or -1.
  int deliverableLine() const;

  Chip master_;
  Chip slave_;
};

}  // namespace pc
