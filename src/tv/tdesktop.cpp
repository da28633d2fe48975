/*
 * Lays out the windows and switches between them. tile() and cascade() take their windows from the
 * same filter, so hidden windows and those without ofTileable keep their places, and both relocate
 * between lock() and unlock(). handleEvent() lets the group go first and looks just at a command
 * that is still left afterwards.
 */
#include "tv/tdesktop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tv/tbackground.h"

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds) {
  growMode = gfGrowHiX | gfGrowHiY;
  background = insert(initBackground(getExtent()));
}

std::unique_ptr<TBackground> TDeskTop::initBackground(TRect bounds) {
  return std::make_unique<TBackground>(bounds, TBackground::defaultPattern);
}

namespace {

std::vector<TView*> tileable(TGroup& group) {
  std::vector<TView*> views;
  group.forEach([&](TView& v) {
    if ((v.options & ofTileable) && (v.state & sfVisible)) views.push_back(&v);
  });
  return views;
}

}  // namespace

void TDeskTop::tile(const TRect& area) {
  const auto views = tileable(*this);
  // With no windows cols would be 0, and the division for rows would fail.
  if (views.empty()) return;
  // As square a grid as the number of windows allows; the last row shares its width among
  // the windows left for it.
  const int n = static_cast<int>(views.size());
  // 5 windows give 3 columns and 2 rows; the second row holds 2, each half the width.
  const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const int rows = (n + cols - 1) / cols;
  const int w = area.b.x - area.a.x, h = area.b.y - area.a.y;
  lock();
  for (int i = 0; i < n; ++i) {
    const int r = i / cols, c = i % cols;
    const int inRow = std::min(cols, n - r * cols);
    // Multiplying before dividing makes neighbours share an edge: 3 windows across 80 cells start
    // at 0, 26 and 53, and the last ends at 80.
    TRect bounds(area.a.x + c * w / inRow, area.a.y + r * h / rows, area.a.x + (c + 1) * w / inRow,
                 area.a.y + (r + 1) * h / rows);
    views[static_cast<std::size_t>(i)]->locate(bounds);
  }
  unlock();
}

void TDeskTop::cascade(const TRect& area) {
  const auto views = tileable(*this);
  lock();
  int step = 0;
  for (TView* v : views) {
    v->locate(TRect(area.a.x + step, area.a.y + step, area.b.x, area.b.y));
    ++step;
  }
  unlock();
}

void TDeskTop::handleEvent(TEvent& event) {
  TGroup::handleEvent(event);
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmNext:
      // The command is used up even if valid() refuses to release the focus.
      if (valid(cmReleasedFocus)) selectNext(false);
      clearEvent(event);
      break;
    case cmPrev:
      if (valid(cmReleasedFocus) && current) current->putInFrontOf(background);
      clearEvent(event);
      break;
    default:
      break;
  }
}
