/*
 * Keeps delta equal to the values of the two scroll bars, which hold the real position: scrollTo
 * and setLimit change the bars, and their cmScrollBarChanged broadcast leads through handleEvent
 * to scrollDraw, which takes over the new offset. While drawLock_ is above zero a redraw is only
 * noted in drawFlag_, and checkDraw makes it up later. Either bar may be null, and its offset is
 * then 0.
 */
#include "tv/tscroller.h"

#include <algorithm>

#include "tv/tscrollbar.h"

namespace {
// normal text, selected text
constexpr std::string_view cpScroller = paletteBytes("\x06\x07");
}  // namespace

TScroller::TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar) {
  options |= ofSelectable;
  eventMask |= evBroadcast;
}

TPalette TScroller::getPalette() const { return TPalette(cpScroller); }

void TScroller::scrollDraw() {
  const TPoint d{hScrollBar != nullptr ? hScrollBar->value : 0, vScrollBar != nullptr ? vScrollBar->value : 0};
  if (d == delta) return;
  // The cursor stays on the same spot of the text: when delta.x goes from 5 to 8, a cursor at
  // column 10 moves to 7.
  setCursor(cursor.x + delta.x - d.x, cursor.y + delta.y - d.y);
  delta = d;
  if (drawLock_ != 0) {
    drawFlag_ = true;
  } else {
    drawView();
  }
}

void TScroller::checkDraw() {
  if (drawLock_ == 0 && drawFlag_) {
    drawFlag_ = false;
    drawView();
  }
}

void TScroller::scrollTo(int x, int y) {
  // Each bar can trigger scrollDraw on its own, so the lock joins both moves into a single redraw.
  ++drawLock_;
  if (hScrollBar != nullptr) hScrollBar->setValue(x);
  if (vScrollBar != nullptr) vScrollBar->setValue(y);
  --drawLock_;
  checkDraw();
}

void TScroller::setLimit(int x, int y) {
  limit = {x, y};
  ++drawLock_;
  if (hScrollBar != nullptr) {
    // For limit 100 and width 80 the range is 0..20 and a page is 79, which keeps one column of
    // overlap. A value beyond the new range is clamped by the bar.
    hScrollBar->setParams(hScrollBar->value, 0, std::max(0, x - size.x), std::max(1, size.x - 1), hScrollBar->arStep);
  }
  if (vScrollBar != nullptr) {
    vScrollBar->setParams(vScrollBar->value, 0, std::max(0, y - size.y), std::max(1, size.y - 1), vScrollBar->arStep);
  }
  --drawLock_;
  checkDraw();
}

void TScroller::changeBounds(const TRect& bounds) {
  setBounds(bounds);
  // The outer lock keeps setLimit's own checkDraw from drawing; the noted redraw is then dropped
  // because the whole view is drawn below in any case.
  ++drawLock_;
  setLimit(limit.x, limit.y);
  --drawLock_;
  drawFlag_ = false;
  drawView();
}

void TScroller::showScrollBar(TScrollBar* bar) {
  if (bar == nullptr) return;
  if (getState(sfActive | sfSelected)) {
    bar->show();
  } else {
    bar->hide();
  }
}

void TScroller::setState(std::uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  if (aState & (sfActive | sfSelected)) {
    showScrollBar(hScrollBar);
    showScrollBar(vScrollBar);
  }
}

void TScroller::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
      event.message.infoPtr != nullptr &&
      (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
    scrollDraw();
  }
}
