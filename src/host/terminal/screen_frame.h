#pragma once
// One picture of the PC's screen as the host display takes it: the text cells or the pixels of
// the mode in force, the colour table and the cursor. The display compares it with the last one
// it drew and draws only what changed.

#include <array>
#include <cstdint>
#include <cstring>

namespace host {

struct ScreenFrame {
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kPixelWidth = 320;
  static constexpr int kPixelHeight = 200;

  bool graphics = false;                                      // mode 0x13, else text mode 3
  std::array<std::uint8_t, kColumns * kRows * 2> text{};      // character, attribute per cell
  std::array<std::uint8_t, kPixelWidth * kPixelHeight> pixels{};  // colour table index per pixel
  std::array<std::uint8_t, 256 * 3> palette{};                // red, green, blue, 0-63 each
  int cursorColumn = 0, cursorRow = 0;
  bool cursorVisible = false;

  // Whether the two show the same; only the buffer of the mode in force counts.
  friend bool operator==(const ScreenFrame& a, const ScreenFrame& b) {
    if (a.graphics != b.graphics || a.cursorColumn != b.cursorColumn || a.cursorRow != b.cursorRow ||
        a.cursorVisible != b.cursorVisible || std::memcmp(a.palette.data(), b.palette.data(), a.palette.size()) != 0) {
      return false;
    }
    return a.graphics ? std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size()) == 0
                      : std::memcmp(a.text.data(), b.text.data(), a.text.size()) == 0;
  }
};

}  // namespace host
