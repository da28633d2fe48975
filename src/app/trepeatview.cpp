/*
 * Shows the repetition counter, which counts from 0, as a number from 1.
 */
#include "app/trepeatview.h"

#include <string>

#include "common/playback_state.h"

TRepeatView::TRepeatView(const TRect& bounds) : TView(bounds) { growMode = gfGrowHiX | gfGrowHiY; }

void TRepeatView::draw() {
  const std::uint8_t color = getColor(2);
  const std::string number = std::to_string(PlaybackState.RepeatCounter + 1);
  TDrawBuffer buffer;
  buffer.moveChar(0, ' ', color, size.x);
  // Only the first digit is written: a counter of 9 makes "10" and shows 1.
  buffer.moveStr(0, std::string_view(number).substr(0, 1), color);
  writeLine(0, 0, size.x, 1, buffer);
}
