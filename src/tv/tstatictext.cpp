/*
 * Splits a text into display lines one at a time, without storing a layout. staticTextLine is
 * given a position and the centring state and returns both for the next line; draw and
 * staticTextLineCount pass them on in the same way, so the count matches the drawn wrapping. Text
 * beyond the view's height is not drawn.
 */
#include "tv/tstatictext.h"

#include <cstddef>

namespace {
constexpr std::string_view cpStaticText = paletteBytes("\x06");

bool isBreak(char c) { return c == '\n' || c == '\r'; }
}  // namespace

TStaticText::TStaticText(const TRect& bounds, std::string_view aText) : TView(bounds), text(aText) {
  growMode |= gfGrowHiX;
}

TPalette TStaticText::getPalette() const { return TPalette(cpStaticText); }

std::string TStaticText::getText() const { return text; }

StaticTextLine staticTextLine(std::string_view s, std::size_t p, int widthCells, bool center) {
  // With no width and no break the position would not advance, so both callers in this code keep
  // widths below 1 away from their loops.
  const std::size_t width = widthCells > 0 ? static_cast<std::size_t>(widthCells) : 0;
  if (p < s.size() && s[p] == '\x03') {
    center = true;
    ++p;
  }
  // The line runs to the next break, or to the last blank within the width.
  const std::size_t start = p;
  std::size_t end = start;
  while (end < s.size() && !isBreak(s[end]) && end - start < width) ++end;
  // The width ran out inside or just before a word, so the line backs up to after the last blank:
  // "hello world" at width 8 ends at 6 and the next line starts with "world". A word with no blank
  // before it is cut at the width.
  if (end < s.size() && !isBreak(s[end]) && end - start == width && s[end] != ' ') {
    std::size_t blank = end;
    while (blank > start && s[blank - 1] != ' ') --blank;
    if (blank > start) end = blank;
  }
  std::size_t shown = end;
  while (shown > start && s[shown - 1] == ' ' && center) --shown;
  StaticTextLine line{start, shown - start, center, end, center};
  if (end < s.size() && isBreak(s[end])) {
    line.nextCentered = false;  // a break ends the centring
    // The pair "\r\n" is stepped over as one break, or it would yield an extra empty line.
    if (s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n') ++line.next;
    ++line.next;
  } else {
    while (line.next < s.size() && s[line.next] == ' ') ++line.next;  // a wrapped line starts at its word
  }
  return line;
}

int staticTextLineCount(std::string_view text, int width) {
  if (width <= 0) return 0;
  int lines = 0;
  bool center = false;
  for (std::size_t p = 0; p < text.size();) {
    const StaticTextLine line = staticTextLine(text, p, width, center);
    center = line.nextCentered;
    p = line.next;
    ++lines;
  }
  return lines;
}

void TStaticText::draw() {
  const std::uint8_t color = mapColor(1);
  const std::string s = getText();
  std::size_t p = 0;
  bool center = false;
  TDrawBuffer b;
  for (int y = 0; y < size.y; ++y) {
    // Each row is blanked first, so rows after the end of the text and short lines overwrite what
    // was there.
    b.moveChar(0, ' ', color, size.x);
    if (p < s.size() && size.x > 0) {
      const StaticTextLine line = staticTextLine(s, p, size.x, center);
      const int length = static_cast<int>(line.length);
      b.moveBuf(line.centered ? (size.x - length) / 2 : 0, std::string_view(s).substr(line.start, line.length), color,
                length);
      center = line.nextCentered;
      p = line.next;
    }
    writeLine(0, y, size.x, 1, b);
  }
}
