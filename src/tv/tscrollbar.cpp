/*
 * Maps a value in minVal..maxVal to an indicator cell and back, and turns clicks, drags and keys
 * into new values. Each of these inputs ends in setValue and so in setParams, which clamps,
 * redraws and, when the value itself changed, calls scrollDraw to tell the owner. Drawing and hit
 * testing both take the indicator's cell from getPos, so what is clicked agrees with what is
 * shown.
 */
#include "tv/tscrollbar.h"

#include <algorithm>

#include "tv/tgroup.h"

namespace {
// page area, arrows, indicator
constexpr std::string_view cpScrollBar = paletteBytes("\x04\x05\x05");
}  // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
  // A bar made selectable (a slider in a dialog) acts on the click that focuses it.
  options |= ofFirstClick;
  // The orientation picks the arrow characters once, here, while drawing and hit testing ask
  // vertical() again from the current size.
  if (vertical()) {
    growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
    chars_ = {'\x1E', '\x1F', '\xB1', '\xFE', '\xB2'};
  } else {
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    chars_ = {'\x11', '\x10', '\xB1', '\xFE', '\xB2'};
  }
}

TPalette TScrollBar::getPalette() const { return TPalette(cpScrollBar); }

// At least 3, so that there is room for two arrows and one cell between them and getSize() - 3 is
// never negative.
int TScrollBar::getSize() const { return std::max(3, vertical() ? size.y : size.x); }

// The cell of the indicator, 1 .. size - 2.
int TScrollBar::getPos() const {
  // Adding range / 2 rounds to the nearest cell. With 0..100, size 13 and value 50 this gives (50
  // * 10 + 50) / 100 + 1 = 6; value 100 gives 11, the last cell before the arrow. An empty range
  // gives 1 and avoids the division by zero.
  const long range = static_cast<long>(maxVal) - minVal;
  if (range <= 0) return 1;
  return static_cast<int>(((static_cast<long>(value) - minVal) * (getSize() - 3) + range / 2) / range + 1);
}

int TScrollBar::valueAt(int pos) const {
  // The inverse of getPos, rounded likewise: cell 6 of the same 13-cell bar gives (5 * 100 + 5) /
  // 10 = 50. With a single inner cell there is nothing to divide by, so the answer is minVal.
  const long cells = getSize() - 3;
  if (cells <= 0) return minVal;
  const long range = static_cast<long>(maxVal) - minVal;
  return static_cast<int>(((pos - 1) * range + cells / 2) / cells + minVal);
}

void TScrollBar::draw() { drawPos(getPos()); }

void TScrollBar::drawPos(int pos) {
  TDrawBuffer b;
  const int last = getSize() - 1;
  b.moveChar(0, chars_[0], mapColor(2), 1);
  if (maxVal == minVal) {
    b.moveChar(1, chars_[4], mapColor(1), last - 1);
  } else {
    b.moveChar(1, chars_[2], mapColor(1), last - 1);
    b.moveChar(pos, chars_[3], mapColor(3), 1);
  }
  b.moveChar(last, chars_[1], mapColor(2), 1);
  // One line of cells: a row, or the column of a vertical bar.
  writeBuf(0, 0, size.x, size.y, b.data());
}

void TScrollBar::setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep) {
  // The upper bound is raised first because std::clamp requires min <= max.
  if (aMax < aMin) aMax = aMin;
  aValue = std::clamp(aValue, aMin, aMax);
  const int oldValue = value;
  if (oldValue != aValue || minVal != aMin || maxVal != aMax) {
    value = aValue;
    minVal = aMin;
    maxVal = aMax;
    drawView();
    // A new range alone redraws without a broadcast. The three fields are stored before this call,
    // so a receiver reads the new value and range; the steps are stored only after it.
    if (oldValue != aValue) scrollDraw();
  }
  pgStep = aPgStep;
  arStep = aArStep;
}

void TScrollBar::scrollDraw() {
  if (owner != nullptr) message(owner, evBroadcast, cmScrollBarChanged, this);
}

int TScrollBar::scrollStep(int part) {
  // Bit 1 of the part chooses page or arrow step and bit 0 the direction, so the vertical parts, 4
  // higher, need no case of their own: sbPageUp = 6 gives -pgStep, sbDownArrow = 5 gives +arStep.
  const int step = (part & 2) ? pgStep : arStep;
  return (part & 1) ? step : -step;
}

int TScrollBar::partAt(TPoint local) const {
  TRect area = getExtent();
  // The area is one cell wider on every side, so a held mouse may stray slightly off the narrow
  // bar and still count.
  area.grow(1, 1);
  if (!area.contains(local)) return -1;
  const int mark = vertical() ? local.y : local.x;
  const int pos = getPos();
  const int last = getSize() - 1;
  int part;
  if (mark == pos && maxVal != minVal) {
    return sbIndicator;
  } else if (mark < 1) {
    part = sbLeftArrow;
  } else if (mark < pos) {
    part = sbPageLeft;
  } else if (mark < last) {
    part = sbPageRight;
  } else {
    part = sbRightArrow;
  }
  // Turns a horizontal part into its vertical twin, such as sbPageLeft 2 into sbPageUp 6. The
  // indicator has one number for both directions and has returned already.
  return vertical() ? part + 4 : part;
}

void TScrollBar::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  switch (event.what) {
    case evMouseDown: {
      if (owner != nullptr) message(owner, evBroadcast, cmScrollBarClicked, this);
      const int clickPart = partAt(makeLocal(event.mouse.where));
      if (clickPart < 0) break;
      if (clickPart != sbIndicator) {
        do {
          // The part is worked out afresh on each pass because the indicator moves: paging stops
          // once it reaches the mouse, instead of running past it.
          if (partAt(makeLocal(event.mouse.where)) == clickPart) setValue(value + scrollStep(clickPart));
        } while (mouseEvent(event, evMouseAuto));
      } else {
        TRect area = getExtent();
        area.grow(1, 1);
        const int last = getSize() - 1;
        int pos = getPos();
        bool tracking = true;
        do {
          const TPoint mouse = makeLocal(event.mouse.where);
          tracking = area.contains(mouse);
          // During a drag only the picture changes; value stays as it was, so leaving the area can
          // show the indicator at its old cell again through getPos().
          const int p = tracking ? std::clamp(vertical() ? mouse.y : mouse.x, 1, last - 1) : getPos();
          if (p != pos) {
            drawPos(p);
            pos = p;
          }
        } while (mouseEvent(event, evMouseMove));
        if (tracking && last > 2) {
          setValue(valueAt(pos));
        } else {
          drawView();
        }
      }
      clearEvent(event);
      break;
    }
    case evKeyDown: {
      if (!(state & sfVisible)) break;
      int newValue = value;
      const std::uint16_t key = event.keyDown.keyCode;
      if (vertical()) {
        switch (key) {
          case kbUp: newValue = value + scrollStep(sbUpArrow); break;
          case kbDown: newValue = value + scrollStep(sbDownArrow); break;
          case kbPgUp: newValue = value + scrollStep(sbPageUp); break;
          case kbPgDn: newValue = value + scrollStep(sbPageDown); break;
          case kbCtrlPgUp: newValue = minVal; break;
          case kbCtrlPgDn: newValue = maxVal; break;
          // An unknown key returns with the event untouched, so other views can still use it.
          default: return;
        }
      } else {
        switch (key) {
          case kbLeft: newValue = value + scrollStep(sbLeftArrow); break;
          case kbRight: newValue = value + scrollStep(sbRightArrow); break;
          case kbCtrlLeft: newValue = value + scrollStep(sbPageLeft); break;
          case kbCtrlRight: newValue = value + scrollStep(sbPageRight); break;
          case kbHome: newValue = minVal; break;
          case kbEnd: newValue = maxVal; break;
          default: return;
        }
      }
      // A known key is used up even at the end of the range, where setValue clamps the step away.
      clearEvent(event);
      setValue(newValue);
      break;
    }
    default:
      break;
  }
}
