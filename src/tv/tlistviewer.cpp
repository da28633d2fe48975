/*
 * Lays out numbered items column by column and keeps the focused item, the visible page and the
 * scroll bars in step. Keys, mouse and scroll bar broadcasts all pass through focusItemNum, which
 * clamps, to focusItem, which scrolls and updates the vertical bar. That bar's change comes back
 * as a broadcast, and comparing its value with focused ends the circle. Subclasses set the range
 * and supply texts; draw asks getText only for items below range.
 */
#include "tv/tlistviewer.h"

#include <algorithm>

#include "tv/tgroup.h"
#include "tv/tscrollbar.h"

namespace {
// active, inactive, focused, selected, divider
constexpr std::string_view cpListViewer = paletteBytes("\x1A\x1A\x1B\x1C\x1D");
constexpr char kDivider = '\xB3';
}  // namespace

TListViewer::TListViewer(const TRect& bounds, int aNumCols, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar), numCols(std::max(1, aNumCols)) {
  options |= ofFirstClick | ofSelectable;
  eventMask |= evBroadcast;
  if (vScrollBar != nullptr) {
    // A single column pages by one row less than its height, so one row stays in view; several
    // columns page by the whole view.
    const int pageStep = numCols == 1 ? size.y - 1 : size.y * numCols;
    vScrollBar->setStep(pageStep, 1);
  }
  if (hScrollBar != nullptr) hScrollBar->setStep(size.x / numCols, 1);
}

TPalette TListViewer::getPalette() const { return TPalette(cpListViewer); }

std::string TListViewer::getText(int /*item*/, int /*maxLen*/) { return {}; }

bool TListViewer::isSelected(int item) { return item == focused; }

void TListViewer::selectItem(int /*item*/) {
  if (owner != nullptr) message(owner, evBroadcast, cmListItemSelected, this);
}

void TListViewer::draw() {
  const bool active = getState(sfSelected | sfActive);
  const std::uint8_t normalColor = active ? mapColor(1) : mapColor(2);
  const std::uint8_t focusedColor = mapColor(3);
  const std::uint8_t selectedColor = mapColor(4);
  const int indent = hScrollBar != nullptr ? hScrollBar->value : 0;
  // The extra column pushes the last divider out of view: at size.x 30 with 2 columns the width is
  // 16, and the dividers fall on columns 15 and 31.
  const int colWidth = size.x / numCols + 1;
  TDrawBuffer b;
  for (int y = 0; y < size.y; ++y) {
    for (int col = 0; col < numCols; ++col) {
      // Numbers run down a column first: with size.y 5 and topItem 10, row 2 of the second column
      // is item 17.
      const int item = col * size.y + y + topItem;
      const int x = col * colWidth;
      std::uint8_t color;
      // focused is 0 in an empty list too, so the range test keeps the highlight off the "<empty>"
      // row.
      if (active && item == focused && range > 0) {
        color = focusedColor;
        setCursor(x + 1, y);
      } else if (item < range && isSelected(item)) {
        color = selectedColor;
      } else {
        color = normalColor;
      }
      b.moveChar(x, ' ', color, colWidth);
      if (item < range) {
        const std::string text = getText(item, 255);
        if (indent < static_cast<int>(text.size())) {
          b.moveBuf(x + 1, std::string_view(text).substr(static_cast<std::size_t>(indent)), color, std::max(0, colWidth - 2));
        }
      } else if (item == 0) {
        b.moveStr(x + 1, "<empty>", mapColor(1));
      }
      b.moveChar(x + colWidth - 1, kDivider, mapColor(5), 1);
    }
    writeLine(0, y, size.x, 1, b);
  }
}

// Does no range check; callers with an unchecked number go through focusItemNum.
void TListViewer::focusItem(int item) {
  // Must be set before the scroll bar is moved, because handleEvent compares the bar's new value
  // with it and would otherwise focus the item again.
  focused = item;
  const int page = size.y * numCols;
  if (item < topItem) {
    topItem = numCols == 1 ? item : item - item % size.y;
  } else if (item >= topItem + page) {
    // Scrolls just far enough: one column of 5 rows puts item 7 last with topItem 3. With several
    // columns topItem moves by whole columns: 3 columns of 5 rows put item 17 on a page starting
    // at 17 - 2 - 10 = 5.
    topItem = numCols == 1 ? item - size.y + 1 : item - item % size.y - size.y * (numCols - 1);
  }
  topItem = std::max(0, topItem);
  if (vScrollBar != nullptr && vScrollBar->value != item) {
    vScrollBar->setValue(item);
  }
  drawView();
}

void TListViewer::focusItemNum(int item) {
  // Without this an empty list would give std::clamp an upper bound of -1, below its lower one.
  if (range <= 0) return;
  focusItem(std::clamp(item, 0, range - 1));
}

void TListViewer::setRange(int aRange) {
  range = std::max(0, aRange);
  // A position beyond a shortened list falls back to the first item, not to the nearest remaining
  // one.
  if (focused >= range) focused = 0;
  if (topItem >= range) topItem = 0;
  if (vScrollBar != nullptr) {
    vScrollBar->setParams(focused, 0, std::max(0, range - 1), vScrollBar->pgStep, vScrollBar->arStep);
  }
  drawView();
}

void TListViewer::changeBounds(const TRect& bounds) {
  TView::changeBounds(bounds);
  if (hScrollBar != nullptr) hScrollBar->setStep(size.x / numCols, hScrollBar->arStep);
}

void TListViewer::showScrollBars() {
  for (TScrollBar* bar : {hScrollBar, vScrollBar}) {
    if (bar == nullptr) continue;
    // The bars show only while the list is both active and visible.
    if (getState(sfActive) && getState(sfVisible)) {
      bar->show();
    } else {
      bar->hide();
    }
  }
}

void TListViewer::setState(std::uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  if (aState & (sfSelected | sfActive | sfVisible)) {
    showScrollBars();
    drawView();
  }
}

// Reverses the layout of draw and must use the same column width. The result can lie past the last
// item, so the caller tests it against range.
int TListViewer::itemAt(TPoint local) const {
  const int colWidth = size.x / numCols + 1;
  return local.y + size.y * (local.x / colWidth) + topItem;
}

void TListViewer::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  switch (event.what) {
    case evMouseDown: {
      // Kept in a local because mouseEvent overwrites event during the drag.
      const bool doubleClick = event.mouse.doubleClick;
      int newItem = focused;
      if (mouseInView(event.mouse.where)) newItem = itemAt(makeLocal(event.mouse.where));
      do {
        if (mouseInView(event.mouse.where)) {
          newItem = itemAt(makeLocal(event.mouse.where));
        } else if (numCols == 1 && event.what == evMouseAuto) {
          const TPoint mouse = makeLocal(event.mouse.where);
          if (mouse.y < 0) newItem = focused - 1;
          if (mouse.y >= size.y) newItem = focused + 1;
        }
        if (newItem != focused && newItem < range) focusItemNum(newItem);
      } while (mouseEvent(event, evMouseMove | evMouseAuto));
      // Comes after the tracking loop, so the item selected is the one focused at release.
      if (doubleClick && focused < range) selectItem(focused);
      clearEvent(event);
      break;
    }
    case evKeyDown: {
      if (event.keyDown.charCode() == ' ' && focused < range) {
        selectItem(focused);
        clearEvent(event);
        break;
      }
      int newItem;
      const int page = size.y * numCols;
      switch (event.keyDown.keyCode) {
        case kbUp: newItem = focused - 1; break;
        case kbDown: newItem = focused + 1; break;
        case kbRight:
          // Left and Right have no meaning in one column and are returned uncleared for other
          // views.
          if (numCols == 1) return;
          newItem = focused + size.y;
          break;
        case kbLeft:
          if (numCols == 1) return;
          newItem = focused - size.y;
          break;
        case kbPgDn: newItem = focused + page; break;
        case kbPgUp: newItem = focused - page; break;
        // Home and End stay on the visible page; Ctrl-PgUp and Ctrl-PgDn reach the ends of the
        // list.
        case kbHome: newItem = topItem; break;
        case kbEnd: newItem = topItem + page - 1; break;
        case kbCtrlPgDn: newItem = range - 1; break;
        case kbCtrlPgUp: newItem = 0; break;
        default: return;
      }
      // Clamping lets the keys overshoot: End on a 10-row page with 4 items asks for item 9 and
      // gets 3.
      focusItemNum(newItem);
      clearEvent(event);
      break;
    }
    case evBroadcast: {
      if (!(options & ofSelectable)) break;
      // The cast is made before the sender is known, so the pointer is only compared and never
      // dereferenced.
      const auto* sender = static_cast<TScrollBar*>(event.message.infoPtr);
      if (event.message.command == cmScrollBarClicked && sender != nullptr &&
          (sender == hScrollBar || sender == vScrollBar)) {
        select();
      } else if (event.message.command == cmScrollBarChanged) {
        if (sender != nullptr && sender == vScrollBar) {
          if (vScrollBar->value != focused) focusItemNum(vScrollBar->value);
        } else if (sender != nullptr && sender == hScrollBar) {
          drawView();
        }
      }
      break;
    }
    default:
      break;
  }
}
