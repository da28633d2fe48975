/*
 * Finds a shipped file's size and checksum by a linear search through the build's table.
 */
#include "app/shipped_file.h"

#include <algorithm>
#include <cctype>

#include "app/shipped_file_sums.h"

namespace {

bool sameName(std::string_view a, std::string_view b) {
  // Both ranges are given with their ends, so names of different length never match, not even when
  // one begins the other.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::span<const ShippedFileSum> ShippedFileSums() { return kShippedFileSums; }

ShippedFileSum ShippedSum(std::string_view name) {
  for (const ShippedFileSum& sum : kShippedFileSums) {
    if (sameName(sum.name, name)) return sum;
  }
  return {name, -1, 0};
}

bool IsContentChecked(std::string_view name) { return ShippedSum(name).size >= 0; }
