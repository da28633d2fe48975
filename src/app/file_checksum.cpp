/*
 * Computes a file's checksum, either block by block as it is read or over contents held in memory.
 */
#include "app/file_checksum.h"

#include <algorithm>

std::int32_t AddBlockToChecksum(std::int32_t sum, const std::uint8_t* block, std::size_t length) {
  // Unsigned arithmetic wraps as the 32-bit sum does.
  auto total = static_cast<std::uint32_t>(sum);
  for (std::size_t i = 0; i < length; ++i) {
    // For "abc", 97^1, 98^2 and 99^3 each give 96, which is even, so the sum is 288.
    const std::uint32_t v = block[i] ^ static_cast<std::uint32_t>(i + 1);
    total = (v & 1) != 0 ? total - v : total + v;
  }
  return static_cast<std::int32_t>(total);
}

std::int32_t FileChecksum(std::string_view contents) {
  std::int32_t sum = 0;
  // 5000 bytes make blocks of 4096 and 904; empty contents give 0.
  for (std::size_t at = 0; at < contents.size(); at += kChecksumBlockLength) {
    const std::size_t length = std::min(kChecksumBlockLength, contents.size() - at);
    sum = AddBlockToChecksum(sum, reinterpret_cast<const std::uint8_t*>(contents.data() + at), length);
  }
  return sum;
}
