#pragma once
// TScreen: the text screen the framework draws on, the emulated PC's video memory at B800 in
// mode 3 (80 x 25 cells of character and attribute), and its hardware cursor. Cells are
// written as views hand them over, already clipped; the host display shows video memory.

#include <cstdint>

class TScreen {
 public:
  static int width();
  static int height();
  // `count` cells (character low byte, attribute high byte) from column x of row y.
  static void writeRow(int x, int y, int count, const std::uint16_t* cells);
  static std::uint16_t cellAt(int x, int y);
  // The hardware cursor; only changes reach the video BIOS.
  static void setCursor(int x, int y);
  static void hideCursor();
  // Forgets what the cursor was set to (after someone else moved it).
  static void forgetCursor();
  // Colour, black and white or monochrome, from the video mode.
  static int screenKind();
};
