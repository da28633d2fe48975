/*
 * Orders two strings by their first differing byte; if one is a prefix of the other, the shorter
 * comes first.
 */
#include "tv/tstringcollection.h"

#include <algorithm>
#include <cstddef>

int TStringCollection::compare(const std::string& key1, const std::string& key2) const {
  const std::size_t n = std::min(key1.size(), key2.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Plain char may be signed, which would sort 0x80-0xFF before ASCII.
    const auto a = static_cast<unsigned char>(key1[i]);
    const auto b = static_cast<unsigned char>(key2[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (key1.size() == key2.size()) return 0;
  return key1.size() < key2.size() ? -1 : 1;
}
