/*
 * Reads and writes character cells directly in text video memory, while cursor changes go through
 * the BIOS calls. The last cursor state set here is remembered in cursorShown, which all callers
 * share, so a repeated request costs no BIOS call. Code that moves the cursor by another way must
 * call forgetCursor, or the next setCursor may be skipped.
 */
#include "tv/tscreen.h"

#include "dos/bios_video.h"
#include "tv/tprogram.h"

namespace {

struct CursorShown {
  bool known = false;
  bool visible = false;
  int x = 0, y = 0;
};
CursorShown cursorShown;

}  // namespace

int TScreen::width() { return dos::kTextColumns; }
int TScreen::height() { return dos::kTextRows; }

void TScreen::writeRow(int x, int y, int count, const std::uint16_t* cells) {
  if (y < 0 || y >= height()) return;
  // Cells left of the screen are skipped in the source too: x = -3 with count 10 starts at
  // cells[3] and writes 7 cells at column 0.
  if (x < 0) {
    cells -= x;
    count += x;
    x = 0;
  }
  if (x + count > width()) count = width() - x;
  if (count <= 0) return;
  std::uint8_t* cell = dos::TextVideoMemory() + 2 * (y * width() + x);
  for (int i = 0; i < count; ++i) {
    cell[2 * i] = static_cast<std::uint8_t>(cells[i] & 0xFF);
    cell[2 * i + 1] = static_cast<std::uint8_t>(cells[i] >> 8);
  }
}

std::uint16_t TScreen::cellAt(int x, int y) {
  const std::uint8_t* cell = dos::TextVideoMemory() + 2 * (y * width() + x);
  return static_cast<std::uint16_t>(cell[0] | (cell[1] << 8));
}

void TScreen::setCursor(int x, int y) {
  if (cursorShown.known && cursorShown.visible && cursorShown.x == x && cursorShown.y == y) return;
  dos::SetCursorPosition(x, y);
  dos::SetCursorVisible(true);
  cursorShown = {true, true, x, y};
}

void TScreen::hideCursor() {
  if (cursorShown.known && !cursorShown.visible) return;
  dos::SetCursorVisible(false);
  cursorShown.known = true;
  cursorShown.visible = false;
}

void TScreen::forgetCursor() { cursorShown.known = false; }

int TScreen::screenKind() {
  // Mode 7 is the monochrome adapter, modes 0 and 2 the grey-shade text modes.
  switch (dos::VideoMode()) {
    case 7: return apMonochrome;
    case 0: case 2: return apBlackWhite;
    default: return apColor;
  }
}
