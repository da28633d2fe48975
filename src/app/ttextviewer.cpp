/*
 * Loads a text file into memory at construction and paints the part of it that the scroll position
 * selects. readFile fills the lines and sets isValid and the scroll limit; draw uses only the
 * stored lines, so later changes to the file do not show.
 */
#include "app/ttextviewer.h"

#include <algorithm>

#include "common/text_file.h"
#include "tv/msgbox.h"
#include "tv/tdrawbuffer.h"
#include "tv/tprogram.h"

namespace {

constexpr std::size_t kViewerLineLength = 255;

}  // namespace

TTextViewer::TTextViewer(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
                         std::string_view aFileName)
    : TScroller(bounds, hScrollBar, vScrollBar), fileName(aFileName) {
  growMode = gfGrowHiX | gfGrowHiY;
  readFile();
}

void TTextViewer::readFile() {
  int longest = 0;
  TextFile file;
  if (!OpenTextFile(file, fileName, false)) {
    messageBox("Cannot open file " + fileName + ".", mfError | mfOKButton);
    isValid = false;
  } else {
    std::string line;
    // A read error ends the text where it stands, as running low on memory does.
    while (!TextFileEof(file) && !lowMemory() && ReadTextLine(file, line, kViewerLineLength)) {
      longest = std::max(longest, static_cast<int>(line.size()));
      // Stored as a copy, because the line buffer is filled anew on the next read.
      lines.insert(std::make_unique<std::string>(line));
    }
  }
  CloseTextFile(file);
  // Also reached when the open failed, with a limit of 0 by 0.
  setLimit(longest, lines.count());
}

void TTextViewer::draw() {
  const std::uint8_t color = getColor(1);
  for (int row = 0; row < size.y; ++row) {
    TDrawBuffer buffer;
    buffer.moveChar(0, ' ', color, size.x);
    const int index = delta.y + row;
    if (index < lines.count()) {
      const std::string& line = *lines.at(index);
      // With delta.x at 40 a line of 30 characters leaves its row blank; without this test substr
      // would throw for a start beyond the end.
      if (static_cast<std::size_t>(delta.x) < line.size()) {
        buffer.moveStr(0, std::string_view(line).substr(static_cast<std::size_t>(delta.x), static_cast<std::size_t>(size.x)), color);
      }
    }
    writeLine(0, row, size.x, 1, buffer);
  }
}

void TTextViewer::setState(std::uint16_t aState, bool enable) {
  TScroller::setState(aState, enable);
  // The bars get their ranges once the window is in view.
  if ((aState & sfExposed) && enable) setLimit(limit.x, limit.y);
}

// Gives the result of the open for whatever command is asked.
bool TTextViewer::valid(std::uint16_t) { return isValid; }
