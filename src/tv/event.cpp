/*
 * Converts between characters and Alt key codes in both directions and finds the marked letter of
 * a label, so that a view can compare a typed key with its own hot key.
 */
#include "tv/event.h"

#include <array>
#include <cctype>

namespace {

// Scan codes of the letters A-Z.
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

}  // namespace

std::uint16_t getAltCode(char c) {
  const auto u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
  if (u >= 'A' && u <= 'Z') return static_cast<std::uint16_t>(kLetterScan[u - 'A'] << 8);
  // '3' gives 0x7800 + 0x0200 = 0x7A00.
  if (u >= '1' && u <= '9') return static_cast<std::uint16_t>(kbAlt1 + ((u - '1') << 8));
  if (u == '0') return kbAlt0;
  return 0;
}

char getAltChar(std::uint16_t keyCode) {
  // An Alt code has a zero character byte, so a plain 'x' is not mistaken for Alt-X.
  if ((keyCode & 0xFF) != 0) return 0;
  const int scan = keyCode >> 8;
  for (std::size_t i = 0; i < kLetterScan.size(); ++i) {
    if (kLetterScan[i] == scan) return static_cast<char>('A' + i);
  }
  if (keyCode >= kbAlt1 && keyCode < kbAlt0) return static_cast<char>('1' + ((keyCode - kbAlt1) >> 8));
  if (keyCode == kbAlt0) return '0';
  return 0;
}

char hotKey(std::string_view text) {
  const auto tilde = text.find('~');
  // A "~" at the very end marks no letter.
  if (tilde == std::string_view::npos || tilde + 1 >= text.size()) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(text[tilde + 1])));
}
