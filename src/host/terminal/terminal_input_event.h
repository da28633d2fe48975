#pragma once
// What the terminal's input bytes mean: a PC key code, or a mouse event at a terminal cell.

#include <cstdint>

namespace host {

struct TerminalMouse {
  enum class Kind : std::uint8_t { Down, Up, Move, WheelUp, WheelDown };
  Kind kind;
  int column, row;       // terminal cell, 0-based
  std::uint8_t buttons;  // after the event: bit 0 left, bit 1 right, bit 2 middle
};

struct TerminalInputEvent {
  enum class Kind : std::uint8_t { Key, Mouse };
  Kind kind;
  std::uint16_t key = 0;  // Kind::Key: the PC key code
  TerminalMouse mouse{TerminalMouse::Kind::Move, 0, 0, 0};

  static TerminalInputEvent ofKey(std::uint16_t code) { return {Kind::Key, code, {}}; }
  static TerminalInputEvent ofMouse(const TerminalMouse& m) { return {Kind::Mouse, 0, m}; }
};

}  // namespace host
