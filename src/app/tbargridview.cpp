/*
 * Draws the bar as four text rows: the count guide, then hi-hat, snare and bass. The marks come
 * from the global BarDefinition and from the player's rolled rows, read afresh at every draw, so a
 * redraw is enough to show a new roll.
 */
#include "app/tbargridview.h"

#include <string_view>

#include "common/bar_definition.h"
#include "playback/tbar_player.h"

namespace {

constexpr int kShownSteps = 32;

std::string_view countGuide(const std::string& barNumber) {
  // An empty bar number takes the default guide; back() must not be called on an empty string.
  const char last = barNumber.empty() ? '\0' : barNumber.back();
  switch (last) {
    case '2': return "1 2 3 4 1 2 3 4 ";
    case '3': return "123123123123123123123123";
    case '4': return "12341234123412341234123412341234";
    case '6': return "1 2 3 4 5 6 1 2 3 4 5 6 ";
    default: return "1 2 3 4 1 2 3 4 1 2 3 4 1 2 3 4 ";
  }
}

}  // namespace

TBarGridView::TBarGridView(const TRect& bounds, const TBarPlayer& player) : TView(bounds), player_(player) {
  growMode = gfGrowHiX | gfGrowHiY;
}

TBarGridView::~TBarGridView() = default;

void TBarGridView::draw() {
  const std::uint8_t color = getColor(1);
  auto writeRow = [&](int y, std::string_view text) {
    TDrawBuffer buffer;
    // Blanks go in first over the whole width, so a short guide leaves nothing of a longer one
    // behind.
    buffer.moveChar(0, ' ', color, size.x);
    buffer.moveStr(0, text, color);
    writeLine(0, y, size.x, 1, buffer);
  };
  writeRow(0, countGuide(BarDefinition.BarNumber));
  char hiHat[kShownSteps], snare[kShownSteps], bass[kShownSteps];
  for (int i = 0; i < kShownSteps; ++i) hiHat[i] = snare[i] = bass[i] = ' ';
  // Column i stands under the count guide's character for step i; steps after the 32nd are
  // not shown.
  for (int step = 0; step <= BarDefinition.LastStep && step < kShownSteps; ++step) {
    // Only the expected letter is copied; any other character in a row shows as a blank.
    if (BarDefinition.HiHatMarks[step] == 'X') hiHat[step] = 'X';
    if (player_.SnareRow[step] == 'S') snare[step] = 'S';
    if (player_.BassRow[step] == 'B') bass[step] = 'B';
  }
  writeRow(1, std::string_view(hiHat, kShownSteps));
  writeRow(2, std::string_view(snare, kShownSteps));
  writeRow(3, std::string_view(bass, kShownSteps));
}
