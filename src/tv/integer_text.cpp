/*
 * Parses signed integers in one shared routine that works in 64 bits, so that both target widths
 * get the same syntax and exact range checks before the value is narrowed.
 */
#include "tv/integer_text.h"

#include <cstddef>

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Converts for a target of `bits` bits (16 or 32); the result fits that width.
bool convert(std::string_view text, int bits, std::int64_t& out) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // For 16 bits these are 32767 and 65535.
  const std::int64_t signedMax = (std::int64_t{1} << (bits - 1)) - 1;
  const std::int64_t unsignedMax = (std::int64_t{1} << bits) - 1;
  std::int64_t magnitude = 0;
  if (i < text.size() && text[i] == '$') {
    ++i;
    // A "$" without digits is no number.
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
      const int d = hexDigit(text[i]);
      if (d < 0) return false;
      magnitude = magnitude * 16 + d;
      // Checking after each digit also keeps a long text from overflowing the 64-bit accumulator.
      if (magnitude > unsignedMax) return false;
    }
    // The bit pattern of the target width, read as a signed value.
    if (magnitude > signedMax) magnitude -= unsignedMax + 1;
  } else {
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      magnitude = magnitude * 10 + (text[i] - '0');
      // One more than the maximum is let through here because "-32768" has the magnitude 32768;
      // without a minus sign the check after the loop refuses it.
      if (magnitude > signedMax + 1) return false;
    }
    if (!negative && magnitude > signedMax) return false;
  }
  out = negative ? -magnitude : magnitude;
  // Needed for a negated hexadecimal value: "-$FFFF" gives 1, but "-$8000" would give 32768 and is
  // refused.
  return out >= -signedMax - 1 && out <= signedMax;
}

}  // namespace

// The local result is copied out on success alone, which leaves the caller's value untouched on
// failure.
bool StrToLong(std::string_view text, std::int32_t& value) {
  std::int64_t v = 0;
  if (!convert(text, 32, v)) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool StrToInt16(std::string_view text, std::int16_t& value) {
  std::int64_t v = 0;
  if (!convert(text, 16, v)) return false;
  value = static_cast<std::int16_t>(v);
  return true;
}
