#pragma once
// The PC's 16-bit key codes as the BIOS keyboard buffer holds them: scan code in the high byte,
// character in the low byte (0 for keys without one). Letters, digits and punctuation follow the
// US layout, as the PC's scan code tables do; the German letters sit where a German keyboard has
// them (ä on the key right of L, ß right of 0 ...), with their CP437 codes.

#include <cstdint>

namespace host::pc_keys {

constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kBackspace = 0x0E08;
constexpr std::uint16_t kTab = 0x0F09;
constexpr std::uint16_t kShiftTab = 0x0F00;
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kCtrlEnter = 0x1C0A;
constexpr std::uint16_t kSpace = 0x3920;
constexpr std::uint16_t kF1 = 0x3B00;  // F1..F10: 0x3B00..0x4400
constexpr std::uint16_t kF11 = 0x8500;
constexpr std::uint16_t kF12 = 0x8600;
constexpr std::uint16_t kHome = 0x4700;
constexpr std::uint16_t kUp = 0x4800;
constexpr std::uint16_t kPageUp = 0x4900;
constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kEnd = 0x4F00;
constexpr std::uint16_t kDown = 0x5000;
constexpr std::uint16_t kPageDown = 0x5100;
constexpr std::uint16_t kInsert = 0x5200;
constexpr std::uint16_t kDelete = 0x5300;
constexpr std::uint16_t kCtrlLeft = 0x7300;
constexpr std::uint16_t kCtrlRight = 0x7400;
constexpr std::uint16_t kGreyPlus = 0x4E2B;
constexpr std::uint16_t kGreyMinus = 0x4A2D;
constexpr std::uint16_t kGreyStar = 0x372A;
constexpr std::uint16_t kGreySlash = 0x352F;

// Modifiers as terminals report them with a special key.
enum class Modifier { None, Shift, Ctrl, Alt };

// The keys that terminals send as sequences.
enum class SpecialKey {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  GreyPlus, GreyMinus, GreyStar, GreySlash, KeypadEnter,
};

// The code of a special key with a modifier; 0 where the PC has none.
std::uint16_t specialKeyCode(SpecialKey key, Modifier modifier);
// The code of a typed CP437 character, control characters included (Ctrl-A is 0x1E01).
std::uint16_t characterKeyCode(unsigned char c);
// The code of Alt with a character (Alt-X 0x2D00, Alt-1 0x7800); 0 where the PC has none.
std::uint16_t altKeyCode(unsigned char c);

}  // namespace host::pc_keys
