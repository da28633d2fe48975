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

void TStaticText::draw() {
  const std::uint8_t color = mapColor(1);
  const std::string s = getText();
  const std::size_t width = size.x > 0 ? static_cast<std::size_t>(size.x) : 0;
  std::size_t p = 0;
  bool center = false;
  TDrawBuffer b;
  for (int y = 0; y < size.y; ++y) {
    b.moveChar(0, ' ', color, size.x);
    if (p < s.size() && width > 0) {
      if (s[p] == '\x03') {
        center = true;
        ++p;
      }
      // The line runs to the next break, or to the last blank within the width.
      const std::size_t start = p;
      std::size_t end = start;
      while (end < s.size() && !isBreak(s[end]) && end - start < width) ++end;
      if (end < s.size() && !isBreak(s[end]) && end - start == width && s[end] != ' ') {
        std::size_t blank = end;
        while (blank > start && s[blank - 1] != ' ') --blank;
        if (blank > start) end = blank;
      }
      std::size_t shown = end;
      while (shown > start && s[shown - 1] == ' ' && center) --shown;
      const int length = static_cast<int>(shown - start);
      const int indent = center ? (size.x - length) / 2 : 0;
      b.moveBuf(indent, std::string_view(s).substr(start, shown - start), color, length);
      p = end;
      if (p < s.size() && isBreak(s[p])) {
        center = false;
        if (s[p] == '\r' && p + 1 < s.size() && s[p + 1] == '\n') ++p;
        ++p;
      } else {
        while (p < s.size() && s[p] == ' ') ++p;  // a wrapped line starts at its word
      }
    }
    writeLine(0, y, size.x, 1, b);
  }
}
