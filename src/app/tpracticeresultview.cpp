/*
 * Paints a fixed list of text lines, one per row from the top, without scrolling: lines beyond the
 * view's height are not shown.
 */
#include "app/tpracticeresultview.h"

#include "tv/tdrawbuffer.h"

namespace {

// The window's normal text, as a scroller's text in it.
constexpr std::string_view cpPracticeResultView = paletteBytes("\x06");

}  // namespace

TPracticeResultView::TPracticeResultView(const TRect& bounds, std::vector<std::string> aLines)
    : TView(bounds), lines(std::move(aLines)) {
  growMode = gfGrowHiX | gfGrowHiY;
}

void TPracticeResultView::draw() {
  const std::uint8_t color = getColor(1);
  for (int row = 0; row < size.y; ++row) {
    TDrawBuffer buffer;
    buffer.moveChar(0, ' ', color, size.x);
    // Rows past the last line stay blank, so a view taller than its text is still fully painted.
    if (row < static_cast<int>(lines.size())) buffer.moveStr(0, lines[static_cast<std::size_t>(row)], color);
    writeLine(0, row, size.x, 1, buffer);
  }
}

TPalette TPracticeResultView::getPalette() const { return TPalette(cpPracticeResultView); }
