#pragma once
// The installation check's checksum of a file: the file in blocks of kChecksumBlockLength bytes
// (the last one may be shorter), each byte combined with its number in its block (from 1, anew
// in every block) by exclusive or; odd results are subtracted from the sum, even ones added.
// A signed 32-bit sum. "abc" gives 288, "Takt" 32.
//
// Only the standard library here: the build's tool that computes the shipped files' sums uses
// this same code.

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr std::size_t kChecksumBlockLength = 4096;

// The sum after one more block of at most kChecksumBlockLength bytes.
std::int32_t AddBlockToChecksum(std::int32_t sum, const std::uint8_t* block, std::size_t length);

// The checksum of a file's whole contents.
std::int32_t FileChecksum(std::string_view contents);
