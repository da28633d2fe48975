#pragma once
// The emulated PC's 1 MB of physical memory (20-bit addresses: segment * 16 + offset).
// Programs place buffers here whose physical address must reach a device (DMA, video).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

class Memory {
 public:
  static constexpr std::uint32_t kSize = 1u << 20;

  Memory() : bytes_(kSize, 0) {}

  static constexpr std::uint32_t physical(std::uint16_t segment, std::uint16_t offset) {
    return ((static_cast<std::uint32_t>(segment) << 4) + offset) & (kSize - 1);
  }

  std::uint8_t read(std::uint32_t address) const { return bytes_[address & (kSize - 1)]; }
  void write(std::uint32_t address, std::uint8_t value) { bytes_[address & (kSize - 1)] = value; }
  // Direct access to `length` bytes at `address`; the range must lie inside the megabyte.
  std::uint8_t* at(std::uint32_t address) { return bytes_.data() + address; }
  const std::uint8_t* at(std::uint32_t address) const { return bytes_.data() + address; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace pc
