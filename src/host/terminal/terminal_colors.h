#pragma once
// Colours on their way from the VGA colour table to the terminal: the table's 6-bit values as
// 24-bit colour, and the nearest colour a terminal of fewer colours has.

#include <cstdint>

namespace host {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// How many colours the terminal shows.
enum class ColorDepth { Ansi8, Ansi16, Xterm256, TrueColor };

// A colour table entry (each component 0-63) as 24-bit colour.
constexpr Rgb fromDac(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  auto scale = [](std::uint8_t v) { return static_cast<std::uint8_t>(((v & 0x3F) * 255 + 31) / 63); };
  return {scale(red), scale(green), scale(blue)};
}

// The nearest of the 240 fixed colours of a 256-colour terminal (its 6x6x6 cube and grey ramp;
// the first 16 are left out, since terminals give them colours of their own).
int nearestXterm256(Rgb colour);
// The nearest of the 16 ANSI colours (0 black, 1 red, 2 green, 3 brown ... 15 white).
int nearestAnsi16(Rgb colour);

}  // namespace host
