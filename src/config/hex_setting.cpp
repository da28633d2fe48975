/*
 * Converts card values between their text form in the settings file and 16-bit numbers, without
 * ever reporting an error.
 */
#include "config/hex_setting.h"

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four digits fill 16 bits exactly, so the value cannot overflow.
constexpr int kMaxDigits = 4;

}  // namespace

std::uint16_t ParseHexSetting(std::string_view text) {
  std::size_t i = 0;
  for (;; ++i) {  // the prefix: zeros, then the X
    if (i >= text.size()) return 0;
    const char c = Upper(text[i]);
    if (c == 'X') break;
    // Text without the prefix is not read as a number: "220" stops at its first character and
    // gives 0.
    if (c != '0') return 0;
  }
  std::uint16_t value = 0;
  // The increment in the condition steps over the X first. "0x220" gives 2, then 34, then 544,
  // which is 0x220.
  for (int digits = 0; ++i < text.size() && digits < kMaxDigits; ++digits) {
    const int digit = HexDigit(Upper(text[i]));
    if (digit < 0) break;
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  return value;
}

std::string FormatHexSetting(std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0X";
  // Takes the highest four bits first and keeps leading zeros, so 7 becomes "0X0007".
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
  return text;
}
