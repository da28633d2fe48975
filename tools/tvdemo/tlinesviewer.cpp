/*
 * Shows numbered lines made up while drawing, so no text is stored. The window creates the scroll
 * bars and passes them to the viewer, whose draw() turns the scroll position delta into the part
 * to show.
 */
#include "tlinesviewer.h"

#include <memory>
#include <string>

namespace {
constexpr int kLines = 40;
constexpr int kWidth = 70;
}  // namespace

TLinesViewer::TLinesViewer(const TRect& bounds, TScrollBar* h, TScrollBar* v, int lines)
    : TScroller(bounds, h, v), lines_(lines) {
  growMode = gfGrowHiX | gfGrowHiY;
  setLimit(kWidth, lines_);
}

void TLinesViewer::draw() {
  const std::uint8_t color = mapColor(1);
  for (int row = 0; row < size.y; ++row) {
    TDrawBuffer b;
    b.moveChar(0, ' ', color, size.x);
    const int line = delta.y + row;
    // Rows past the last line are still written, as blanks.
    if (line < lines_) {
      std::string text = "Zeile " + std::to_string(line + 1) + ": ";
      while (static_cast<int>(text.size()) < kWidth) text += "\xFA-";
      // Padding goes in pairs, so a line has 70 or 71 characters. The test keeps substr from
      // throwing when delta.x lies beyond the text.
      if (delta.x < static_cast<int>(text.size())) b.moveStr(0, std::string_view(text).substr(static_cast<std::size_t>(delta.x)), color);
    }
    writeLine(0, row, size.x, 1, b);
  }
}

TLinesWindow::TLinesWindow(const TRect& bounds, int number) : TWindow(bounds, "Zeilen", number) {
  options |= ofTileable;
  TScrollBar* h = standardScrollBar(sbHorizontal | sbHandleKeyboard);
  TScrollBar* v = standardScrollBar(sbVertical | sbHandleKeyboard);
  TRect inside = getExtent();
  // Leaves one cell on each side for the frame.
  inside.grow(-1, -1);
  insert(std::make_unique<TLinesViewer>(inside, h, v, kLines));
}
