#pragma once
// The AT's pair of 8237 DMA controllers with their page registers.
//
// Channels 0-3 (ports 0x00-0x0F) move bytes, channels 4-7 (0xC0-0xDF, registers on even
// ports) move 16-bit words; pages at 0x87 0x83 0x81 0x82 and 0x8F 0x8B 0x89 0x8A. What matters
// here: the single-channel, all-channel and master-clear mask registers, the mode register,
// the byte flip-flop for address and count (low byte, then high byte), address increment or
// decrement within the 64 KB (words: 128 KB) page, terminal count after count + 1 units, which
// masks a single-cycle channel and reloads an auto-initialising one, and the status register's
// terminal-count bits. A device pulls data when its own timing says so (read); the controller
// tells the device's DmaClient before each access to the channel's registers, so the device
// first takes what was due. Left out: memory-to-memory transfers, transfers into memory
// (verify and write modes deliver nothing), demand and block timing, priorities, channel 4's
// cascade role.

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/machine.h"
#include "pc/port_device.h"

namespace pc {

// The device at the other end of a channel.
class DmaClient {
 public:
  virtual ~DmaClient() = default;
  // Before the program touches the channel at t: take every unit that was due by then.
  virtual void dmaAccess(EmuTime t) = 0;
  // After the program changed the channel at t (mask, mode, address, count).
  virtual void dmaChanged(EmuTime t) = 0;
};

class DmaController : public PortDevice, public Component {
 public:
  static constexpr int kChannels = 8;

  explicit DmaController(Machine& machine);
  ~DmaController() override;

  void attach(int channel, DmaClient* client);

  // Whether the channel hands data to its device now: unmasked (a single-cycle channel masks
  // itself at terminal count), a read-from-memory transfer, the controller enabled.
  bool canDeliver(int channel) const;
  // Moves up to `bytes` from memory to the device (words on channels 4-7, so an even number);
  // returns how many moved. Stops early at terminal count or when the channel cannot deliver.
  std::size_t read(int channel, std::uint8_t* out, std::size_t bytes, EmuTime t);
  // What read() would deliver after `skip` bytes, without moving anything.
  std::size_t peek(int channel, std::size_t skip, std::uint8_t* out, std::size_t bytes) const;

  std::uint8_t readPort(std::uint16_t port, EmuTime t) override;
  void writePort(std::uint16_t port, std::uint8_t value, EmuTime t) override;

 private:
  struct Channel {
    std::uint16_t baseAddress = 0, baseCount = 0;
    std::uint16_t address = 0, count = 0;
    std::uint8_t mode = 0;
    bool masked = true;
  };
  struct Chip {
    bool flipFlop = false;
    std::uint8_t command = 0;
    std::uint8_t status = 0;  // terminal-count bits 0-3
  };

  // Advances the channel by one unit: returns the physical address of that unit.
  std::uint32_t step(int number, Channel& channel, bool& reachedTerminal) const;
  std::uint32_t physical(int number, const Channel& channel) const;
  std::size_t transfer(int number, Channel& channel, std::uint8_t* out, std::size_t skip, std::size_t bytes,
                       bool& reachedTerminal) const;

  void registerAccess(int chip, int reg, bool write, std::uint8_t value, std::uint8_t* result, EmuTime t);
  void notifyAccess(int first, int last, EmuTime t);
  void notifyChanged(int first, int last, EmuTime t);

  Machine& machine_;
  std::array<Channel, kChannels> channels_{};
  std::array<Chip, 2> chips_{};
  std::array<std::uint8_t, 16> pages_{};
  std::array<DmaClient*, kChannels> clients_{};
};

}  // namespace pc
