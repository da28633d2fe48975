/*
 * Provides the common part of controls that show a list of items with a box before each. Items
 * fill columns of size.y rows from top to bottom; sel is the current item. A click, arrow key or
 * hot key is first turned into an item number and checked against enableMask, and then the virtual
 * press() and movedTo() decide what it means. Drawing asks mark() which items are set.
 */
#include "tv/tcluster.h"

#include <algorithm>
#include <cctype>

#include "tv/tgroup.h"

namespace {
// normal text, selected text, normal shortcut, selected shortcut, disabled text
constexpr std::string_view cpCluster = paletteBytes("\x10\x11\x12\x12\x1F");
}  // namespace

TCluster::TCluster(const TRect& bounds, std::vector<std::string> aStrings)
    : TView(bounds), strings(std::move(aStrings)) {
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  setCursor(2, 0);
  showCursor();
}

TPalette TCluster::getPalette() const { return TPalette(cpCluster); }

// The record field holds 16 bits, so marks of items from 16 up are not stored.
void TCluster::getData(TDataFields record) { record[0] = static_cast<std::uint16_t>(value); }

void TCluster::setData(TConstDataFields record) {
  value = std::get<std::uint16_t>(record[0]);
  drawView();
}

// These defaults do nothing; a derived class overrides those it needs.
bool TCluster::mark(int /*item*/) { return false; }
void TCluster::press(int /*item*/) {}
void TCluster::movedTo(int /*item*/) {}

bool TCluster::buttonState(int item) const {
  // The mask has 32 bits and a shift beyond them is undefined, so later items count as enabled and
  // negative numbers as disabled.
  if (item < 0 || item >= 32) return item >= 0;
  return (enableMask >> item) & 1U;
}

// When no item is left enabled, the cluster stops being selectable, and handleEvent() then ignores
// clicks and keys. Enabling one again restores it.
void TCluster::setButtonState(std::uint32_t mask, bool enable) {
  enableMask = enable ? (enableMask | mask) : (enableMask & ~mask);
  bool any = false;
  for (int i = 0; i < count(); ++i) any = any || buttonState(i);
  if (any) {
    options |= ofSelectable;
  } else {
    options &= static_cast<std::uint16_t>(~ofSelectable);
  }
  drawView();
}

void TCluster::setState(std::uint16_t aState, bool enable) {
  TView::setState(aState, enable);
  if (aState & (sfSelected | sfFocused | sfActive)) drawView();
}

// The first cell of the item's column: each column is as wide as its longest text plus 6.
int TCluster::column(int item) const {
  // With two rows and text widths 3, 5, 4, 4, item 2 starts at 5 + 6 = 11 and item 4 would start
  // at 11 + 4 + 6 = 21. An item past the end is allowed; drawBox() uses it to find where the last
  // column stops.
  if (size.y <= 0 || item < size.y) return 0;
  int col = 0;
  int width = 0;
  for (int i = 0; i <= item; ++i) {
    if (i % size.y == 0 && i > 0) {
      col += width + 6;
      width = 0;
    }
    if (i < count()) width = std::max(width, cstrlen(strings[static_cast<std::size_t>(i)]));
  }
  return col;
}

// Steps through the columns while the next one starts at or left of the point, then adds the row.
// With the widths above, cell (12, 1) gives 2 + 1 = item 3.
int TCluster::findSel(TPoint p) const {
  if (!getExtent().contains(p) || size.y <= 0) return -1;
  int i = 0;
  while (i + size.y < count() && p.x >= column(i + size.y)) i += size.y;
  const int s = i + p.y;
  // A short last column has empty cells below its items, which belong to no item.
  return s < count() ? s : -1;
}

// marker holds two characters, the unset one first. The chosen one replaces column 2 of the icon,
// and the text starts at column 5, which leaves one blank cell after the widest text.
void TCluster::drawBox(std::string_view icon, std::string_view marker) {
  const std::uint16_t cNorm = getColor(0x0301);
  const std::uint16_t cSel = getColor(0x0402);
  const std::uint16_t cDis = getColor(0x0505);
  TDrawBuffer b;
  for (int y = 0; y < size.y; ++y) {
    b.moveChar(0, ' ', static_cast<std::uint8_t>(cNorm & 0xFF), size.x);
    for (int item = y; item < count(); item += size.y) {
      const int col = column(item);
      std::uint16_t color = cNorm;
      if (!buttonState(item)) {
        color = cDis;
      } else if (item == sel && (state & sfFocused)) {
        color = cSel;
      }
      // The item's colour spans its column: the widest text of the column and 6 cells.
      b.moveChar(col, ' ', static_cast<std::uint8_t>(color & 0xFF), column(item + size.y) - col);
      b.moveStr(col, icon, static_cast<std::uint8_t>(color & 0xFF));
      b.putChar(col + 2, marker[mark(item) ? 1 : 0]);
      b.moveCStr(col + 5, strings[static_cast<std::size_t>(item)], color);
    }
    writeLine(0, y, size.x, 1, b);
  }
  // Puts the cursor on the mark of the current item.
  setCursor(column(sel) + 2, row(sel));
}

void TCluster::moveSel(int item) {
  sel = item;
  movedTo(sel);
  drawView();
}

// Looks for the next enabled item in steps of the given size and returns sel if none turns up. The
// number of tries is limited because a step may keep visiting the same few items.
int TCluster::nextEnabled(int step) const {
  const int n = count();
  if (n == 0) return sel;
  int s = sel;
  for (int tries = 0; tries < n; ++tries) {
    // The second modulo brings a negative remainder into range: from item 0 of 5, step -1 gives 4.
    // A column step wraps by item number, so step 2 from item 4 gives 1.
    s = ((s + step) % n + n) % n;
    if (buttonState(s)) return s;
  }
  return sel;
}

void TCluster::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (!(options & ofSelectable)) return;
  if (event.what == evMouseDown) {
    int item = findSel(makeLocal(event.mouse.where));
    if (item >= 0 && buttonState(item)) {
      sel = item;
      drawView();
      // Follows the mouse until the button is released; the item under the last position is looked
      // up afterwards.
      while (mouseEvent(event, evMouseMove)) {
      }
      item = findSel(makeLocal(event.mouse.where));
      // Releasing on another item cancels the press, though sel stays where the click began.
      if (item == sel && buttonState(sel)) {
        press(sel);
        drawView();
      }
    }
    clearEvent(event);
    return;
  }
  if (event.what != evKeyDown) return;
  const bool focused = (state & sfFocused) != 0;
  switch (event.keyDown.keyCode) {
    case kbUp:
    case kbDown:
    case kbLeft:
    case kbRight: {
      if (!focused) return;
      // Left and right move by a whole column, which is size.y items.
      const int step = (event.keyDown.keyCode == kbUp) ? -1
                       : (event.keyDown.keyCode == kbDown) ? 1
                       : (event.keyDown.keyCode == kbLeft) ? -size.y
                                                           : size.y;
      const int target = nextEnabled(step);
      // A cluster that cannot move leaves the key to its owner.
      if (target == sel) return;
      moveSel(target);
      clearEvent(event);
      return;
    }
    default:
      break;
  }
  const std::uint8_t typed = event.keyDown.charCode();
  for (int i = 0; i < count(); ++i) {
    const char c = hotKey(strings[static_cast<std::size_t>(i)]);
    // Without this, an item that has no hot key would match key code 0, as getAltCode(0) is 0.
    if (c == 0) continue;
    const bool byAlt = event.keyDown.keyCode == getAltCode(c);
    // Plain letters count while the cluster has the focus, or after the focused view has passed on
    // the key.
    const bool byLetter = typed != 0 && std::toupper(typed) == static_cast<unsigned char>(c) &&
                          (focused || (owner != nullptr && owner->phase == TGroup::Phase::postProcess));
    if ((byAlt || byLetter) && buttonState(i)) {
      // If the focus cannot be moved here, the item is not pressed, but the key is still used up.
      if (focus()) {
        sel = i;
        movedTo(sel);
        press(sel);
        drawView();
      }
      clearEvent(event);
      return;
    }
  }
  // Space comes after the hot-key search and presses the current item without moving sel.
  if (focused && typed == ' ' && buttonState(sel)) {
    press(sel);
    drawView();
    clearEvent(event);
  }
}
