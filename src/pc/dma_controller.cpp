/*
 * Models the two chips as register state that moves when a device calls read or the program
 * touches a port. Port accesses go through registerAccess or the page registers; before a
 * channel's registers change, its client is told so that it can take what was due under the old
 * values, and afterwards it is told of the change. read and peek share transfer and step, read
 * working on the live channel and peek on a copy, so a look ahead follows the same wrap, reload
 * and masking rules.
 */
#include "pc/dma_controller.h"

#include <cstdio>

namespace pc {
namespace {

// Page register port offset (from 0x80) of each channel.
constexpr std::array<int, DmaController::kChannels> kPageOffset = {7, 3, 1, 2, 0xF, 0xB, 9, 0xA};

constexpr std::uint8_t kModeTypeMask = 0x0C;
constexpr std::uint8_t kModeReadFromMemory = 0x08;
constexpr std::uint8_t kModeAutoInit = 0x10;
constexpr std::uint8_t kModeDecrement = 0x20;
constexpr std::uint8_t kCommandDisable = 0x04;

// Controller registers by index (port offset on the 8-bit chip, port offset / 2 on the 16-bit).
enum Register {
  kStatusCommand = 8,
  kRequest = 9,
  kSingleMask = 10,
  kMode = 11,
  kClearFlipFlop = 12,
  kMasterClear = 13,
  kClearMask = 14,
  kAllMask = 15,
};

bool isWordChannel(int number) { return number >= 4; }

}  // namespace

DmaController::DmaController(Machine& machine) : machine_(machine) {
  machine_.bus().claim(0x00, 0x0F, *this);
  machine_.bus().claim(0x80, 0x8F, *this);
  machine_.bus().claim(0xC0, 0xDF, *this);
}

DmaController::~DmaController() { machine_.bus().release(*this); }

// The channel must be 0 to 7. A null client leaves it without notifications.
void DmaController::attach(int channel, DmaClient* client) { clients_[channel] = client; }

bool DmaController::canDeliver(int number) const {
  const Channel& c = channels_[number];
  const Chip& chip = chips_[number / 4];
  return !c.masked && (c.mode & kModeTypeMask) == kModeReadFromMemory &&
         !(chip.command & kCommandDisable);
}

std::uint32_t DmaController::physical(int number, const Channel& c) const {
  const std::uint32_t page = pages_[kPageOffset[number]];
  // The word address doubled fills 17 bits, so bit 0 of the page is dropped to make room. Channel
  // 5 with page 0x03 and address 0x1234 gives 0x20000 | 0x2468 = 0x22468.
  if (isWordChannel(number)) return ((page & 0xFE) << 16) | (static_cast<std::uint32_t>(c.address) << 1);
  return (page << 16) | c.address;
}

std::uint32_t DmaController::step(int number, Channel& c, bool& reachedTerminal) const {
  const std::uint32_t at = physical(number, c);
  // The cast wraps the address at 16 bits with no carry into the page: after 0xFFFF comes 0x0000
  // of the same page.
  c.address = static_cast<std::uint16_t>(c.mode & kModeDecrement ? c.address - 1 : c.address + 1);
  // The test sees the count before it drops: a count of 3 is seen as 3, 2, 1 and 0, so the fourth
  // unit is the last and the count is left at 0xFFFF.
  if (c.count-- == 0) {  // the unit after count reached zero was the last
    reachedTerminal = true;
    if (c.mode & kModeAutoInit) {
      c.address = c.baseAddress;
      c.count = c.baseCount;
    } else {
      c.masked = true;  // a single-cycle channel stops; unmasking it runs on from 0xFFFF
    }
  }
  return at;
}

std::size_t DmaController::transfer(int number, Channel& c, std::uint8_t* out, std::size_t skip,
                                    std::size_t bytes, bool& reachedTerminal) const {
  const std::size_t unit = isWordChannel(number) ? 2 : 1;
  const Memory& memory = const_cast<Machine&>(machine_).memory();
  std::size_t moved = 0;
  std::size_t skipped = 0;
  // Whole units move: 5 bytes asked of a word channel give 4. A single-cycle channel masks itself
  // in step, which ends the loop, while an auto-initialising one runs on from its base values.
  while (moved + unit <= bytes && !c.masked) {
    const std::uint32_t at = step(number, c, reachedTerminal);
    // Skipped units still advance the channel, terminal count included, but do not count towards
    // `bytes`.
    if (skipped < skip) {
      skipped += unit;
      continue;
    }
    for (std::size_t i = 0; i < unit; ++i) out[moved + i] = memory.read(at + static_cast<std::uint32_t>(i));
    moved += unit;
  }
  return moved;
}

std::size_t DmaController::read(int number, std::uint8_t* out, std::size_t bytes, EmuTime t) {
  if (!canDeliver(number)) return 0;
  Channel& c = channels_[number];
  // Taken before the transfer moves the address, so the trace shows where the block began.
  const std::uint32_t from = physical(number, c);
  bool terminal = false;
  const std::size_t moved = transfer(number, c, out, 0, bytes, terminal);
  // The status holds one bit for each of the chip's four channels: channel 5 sets bit 1 of the
  // second chip.
  if (terminal) chips_[number / 4].status |= static_cast<std::uint8_t>(1u << (number & 3));
  if (PortTrace* trace = machine_.trace(); trace != nullptr && moved > 0) {
    char text[80];
    std::snprintf(text, sizeof text, "dma %d read %05x %zu bytes%s", number, from, moved,
                  terminal ? " terminal count" : "");
    trace->event(t, text);
  }
  return moved;
}

std::size_t DmaController::peek(int number, std::size_t skip, std::uint8_t* out, std::size_t bytes) const {
  if (!canDeliver(number)) return 0;
  // The copy takes the address, count and mask changes, and its terminal count is not entered in
  // the status, so the program cannot notice a peek.
  Channel copy = channels_[number];
  bool terminal = false;
  return transfer(number, copy, out, skip, bytes, terminal);
}

void DmaController::notifyAccess(int first, int last, EmuTime t) {
  for (int n = first; n <= last; ++n) {
    if (clients_[n] != nullptr) clients_[n]->dmaAccess(t);
  }
}

void DmaController::notifyChanged(int first, int last, EmuTime t) {
  for (int n = first; n <= last; ++n) {
    if (clients_[n] != nullptr) clients_[n]->dmaChanged(t);
  }
}

// Handles one register of one chip, for reading and writing alike. `result` is written on reads
// and may be null on writes.
void DmaController::registerAccess(int chipIndex, int reg, bool write, std::uint8_t value, std::uint8_t* result,
                                   EmuTime t) {
  Chip& chip = chips_[chipIndex];
  const int firstChannel = chipIndex * 4;
  // Address and count registers of one channel, or a register of the whole chip.
  const int affected = reg < 8 ? firstChannel + reg / 2
                       : (reg == kSingleMask || reg == kMode) ? firstChannel + (value & 3)
                                                              : -1;
  const int first = affected >= 0 ? affected : firstChannel;
  const int last = affected >= 0 ? affected : firstChannel + 3;
  // Reads need this as well: the clients first take their due units, so the count, address or
  // status read below is up to date.
  notifyAccess(first, last, t);

  if (!write) {
    if (reg < 8) {
      const Channel& c = channels_[firstChannel + reg / 2];
      const std::uint16_t v = (reg & 1) ? c.count : c.address;
      *result = static_cast<std::uint8_t>(chip.flipFlop ? v >> 8 : v & 0xFF);
      // The flip-flop belongs to the chip, not the channel, and reads and writes both turn it, so
      // a lone byte access shifts the meaning of the next one on any of its channels.
      chip.flipFlop = !chip.flipFlop;
    } else if (reg == kStatusCommand) {
      *result = chip.status & 0x0F;
      chip.status = 0;  // reading clears the terminal-count bits
    } else if (reg == kAllMask) {
      // The upper four bits read as ones; the lower four are the masks of the chip's channels.
      std::uint8_t mask = 0xF0;
      for (int i = 0; i < 4; ++i) mask |= channels_[firstChannel + i].masked ? (1u << i) : 0;
      *result = mask;
    } else {
      *result = 0;  // temporary register and the write-only ones
    }
    return;
  }

  if (reg < 8) {
    Channel& c = channels_[firstChannel + reg / 2];
    std::uint16_t& base = (reg & 1) ? c.baseCount : c.baseAddress;
    // Replaces one half and keeps the other: from 0x0000, writing 0x34 and then 0x12 gives 0x0034
    // and then 0x1234. The current register follows after each byte.
    base = chip.flipFlop ? static_cast<std::uint16_t>((base & 0x00FF) | (value << 8))
                         : static_cast<std::uint16_t>((base & 0xFF00) | value);
    chip.flipFlop = !chip.flipFlop;
    ((reg & 1) ? c.count : c.address) = base;  // writes load the base and the current register
  } else {
    switch (reg) {
      case kStatusCommand:
        chip.command = value;
        break;
      case kSingleMask:
        channels_[firstChannel + (value & 3)].masked = value & 0x04;
        break;
      case kMode:
        channels_[firstChannel + (value & 3)].mode = value;
        break;
      case kClearFlipFlop:
        chip.flipFlop = false;
        break;
      case kMasterClear:
        // Clears the flip-flop, command and status. The channels are masked but keep their
        // addresses, counts and modes.
        chip = Chip{};
        for (int i = 0; i < 4; ++i) channels_[firstChannel + i].masked = true;
        break;
      case kClearMask:
        for (int i = 0; i < 4; ++i) channels_[firstChannel + i].masked = false;
        break;
      case kAllMask:
        for (int i = 0; i < 4; ++i) channels_[firstChannel + i].masked = value & (1u << i);
        break;
      default:  // request register: software requests are not modelled
        break;
    }
  }
  notifyChanged(first, last, t);
}

std::uint8_t DmaController::readPort(std::uint16_t port, EmuTime t) {
  std::uint8_t result = 0xFF;
  if (port < 0x10) {
    registerAccess(0, port, false, 0, &result, t);
  } else if (port >= 0xC0) {
    // The second chip's registers lie two ports apart: 0xC6 becomes register 3, the count of
    // channel 5.
    registerAccess(1, (port - 0xC0) >> 1, false, 0, &result, t);
  } else {
    result = pages_[port & 0x0F];
  }
  return result;
}

void DmaController::writePort(std::uint16_t port, std::uint8_t value, EmuTime t) {
  if (port < 0x10) {
    registerAccess(0, port, true, value, nullptr, t);
  } else if (port >= 0xC0) {
    registerAccess(1, (port - 0xC0) >> 1, true, value, nullptr, t);
  } else {
    const int offset = port & 0x0F;
    // Page registers that serve no channel, such as 0x84, still store their value but notify
    // nobody.
    int channel = -1;
    for (int n = 0; n < kChannels; ++n) {
      if (kPageOffset[n] == offset) channel = n;
    }
    // Must come before the store, so that units already due are read from the old page.
    if (channel >= 0) notifyAccess(channel, channel, t);
    pages_[offset] = value;
    if (channel >= 0) notifyChanged(channel, channel, t);
  }
}

}  // namespace pc
