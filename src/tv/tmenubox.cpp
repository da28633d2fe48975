/*
 * Shows one menu level as a framed box and loops on input until there is a choice or a reason to
 * leave. boundsFor works out the size from the texts before the box is built; draw and getItemRect
 * then place item i on row i + 1. A submenu runs as a nested call from this loop, so its Outcome
 * travels back box by box.
 */
#include "tv/tmenubox.h"

#include <algorithm>

TMenuBox::TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu) : TMenuView(bounds, aMenu, aParentMenu) {
  state |= sfShadow;
  options |= ofPreProcess;
  current = aMenu->defaultIndex;
  // The highlight must not start on a separator: with a default of 0 and a line there, it moves to
  // item 1.
  if (current < aMenu->items.size() && aMenu->items[current].isLine()) moveHighlight(1);
}

namespace {

// Each line: frame, blank, name, at least two blanks, key text, blank, frame.
int nameWidth(const TMenu& menu) {
  int w = 0;
  // The two extra columns hold a blank and the submenu marker.
  for (const auto& item : menu.items) w = std::max(w, cstrlen(item.name) + (item.isSubMenu() ? 2 : 0));
  return w;
}

int paramWidth(const TMenu& menu) {
  int w = 0;
  for (const auto& item : menu.items) w = std::max(w, static_cast<int>(item.param.size()));
  return w;
}

}  // namespace

TRect TMenuBox::boundsFor(const TMenu& menu, TPoint origin, const TRect& limits) {
  const int params = paramWidth(menu);
  // The 4 is a frame column and a blank on each side. A longest name of 4 and key text of 5 give 4
  // + 7 + 4 = 15 columns.
  const int w = nameWidth(menu) + (params > 0 ? params + 2 : 0) + 4;
  const int h = static_cast<int>(menu.items.size()) + 2;
  TRect r(origin.x, origin.y, origin.x + w, origin.y + h);
  // The shift stops at the left limit, so a box that is too wide runs over on the right. With
  // limits 0 to 80, a box at 75 to 90 moves by max(-75, -10) = -10, to 65 to 80.
  if (r.b.x > limits.b.x) r.move(std::max(limits.a.x - r.a.x, limits.b.x - r.b.x), 0);
  if (r.b.y > limits.b.y) r.move(0, std::max(limits.a.y - r.a.y, limits.b.y - r.b.y));
  return r;
}

TRect TMenuBox::getItemRect(std::size_t index) {
  const int y = static_cast<int>(index) + 1;
  // The frame columns are left out, so a click on the frame hits no item.
  return TRect(1, y, size.x - 1, y + 1);
}

void TMenuBox::draw() {
  const TMenuColors colors(*this);
  const auto frame = static_cast<std::uint8_t>(colors.normal & 0xFF);
  TDrawBuffer b;
  b.moveChar(0, '\xC4', frame, size.x);
  b.putChar(0, '\xDA');
  b.putChar(size.x - 1, '\xBF');
  writeLine(0, 0, size.x, 1, b);
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const TMenuItem& item = menu->items[i];
    const int y = static_cast<int>(i) + 1;
    if (item.isLine()) {
      b.moveChar(0, '\xC4', frame, size.x);
      b.putChar(0, '\xC3');
      b.putChar(size.x - 1, '\xB4');
    } else {
      const bool enabled = itemEnabled(item);
      const bool highlighted = active && i == current;
      const std::uint16_t color = colors.pick(highlighted, enabled);
      // The whole row is filled in the item's colour so that the highlight spans it; the two edges
      // are then put back in the frame's colour.
      b.moveChar(0, ' ', static_cast<std::uint8_t>(color & 0xFF), size.x);
      b.moveChar(0, '\xB3', frame, 1);
      b.moveChar(size.x - 1, '\xB3', frame, 1);
      b.moveCStr(2, item.name, color);
      if (item.isSubMenu()) {
        b.putChar(size.x - 3, '\x10');
      } else if (!item.param.empty()) {
        // Right-aligned, with a blank before the frame: in a box 15 wide, a text of 5 starts at
        // column 8 and ends at column 12.
        b.moveStr(size.x - 2 - static_cast<int>(item.param.size()), item.param, static_cast<std::uint8_t>(color & 0xFF));
      }
    }
    writeLine(0, y, size.x, 1, b);
  }
  b.moveChar(0, '\xC4', frame, size.x);
  b.putChar(0, '\xC0');
  b.putChar(size.x - 1, '\xD9');
  writeLine(0, size.y - 1, size.x, 1, b);
}

TMenuView::Outcome TMenuBox::run() {
  using Kind = Outcome::Kind;
  // A parent one row high is the bar; a box has two frame rows and is higher.
  const bool besideBar = parentMenu != nullptr && parentMenu->size.y == 1;
  for (;;) {
    drawView();
    TEvent e;
    getEvent(e);
    if (ended()) return {Outcome::Kind::close, 0, {}};
    switch (e.what) {
      case evMouseDown:
      case evMouseMove:
      case evMouseUp: {
        const int i = itemAt(e.mouse.where);
        if (i >= 0) {
          current = static_cast<std::size_t>(i);
          TMenuItem& item = menu->items[current];
          // Pressing and moving only highlight; the release chooses, so one drag from the bar can
          // pick an item.
          if (e.what == evMouseUp && itemEnabled(item)) {
            if (item.isSubMenu()) {
              Outcome inner = runSubMenu(current);
              // After a cancel this box goes on; a choice or a close also ends this box.
              if (inner.kind != Kind::cancel && inner.kind != Kind::left) return inner;
            } else {
              return {Kind::chosen, item.command, {}};
            }
          }
        } else if (e.what == evMouseDown && !mouseInView(e.mouse.where)) {
          // The event goes back with the result so that the bar can find the item under the click.
          if (parentMenu && parentMenu->mouseInView(e.mouse.where)) return {Kind::mouseElsewhere, 0, e};
          return {Kind::close, 0, {}};
        }
        break;
      }
      case evKeyDown: {
        const std::uint16_t key = e.keyDown.keyCode;
        switch (key) {
          case kbUp: moveHighlight(-1); break;
          case kbDown: moveHighlight(1); break;
          case kbHome: current = 0; if (menu->items[current].isLine()) moveHighlight(1); break;
          case kbEnd: current = menu->items.size() - 1; if (menu->items[current].isLine()) moveHighlight(-1); break;
          case kbEsc: return {Kind::cancel, 0, {}};
          // Beside the bar, Left moves to the neighbouring menu; in a nested box it closes just
          // that box, and without a parent it does nothing.
          case kbLeft: if (besideBar || parentMenu) return {besideBar ? Kind::left : Kind::cancel, 0, {}}; break;
          case kbRight: if (besideBar) return {Kind::right, 0, {}}; break;
          case kbEnter: {
            TMenuItem& item = menu->items[current];
            // A disabled item leaves the box open and waiting.
            if (!itemEnabled(item)) break;
            if (!item.isSubMenu()) return {Kind::chosen, item.command, {}};
            Outcome inner = runSubMenu(current);
            if (inner.kind != Kind::cancel) return inner;
            break;
          }
          default: {
            const char c = getAltChar(key) ? getAltChar(key) : static_cast<char>(e.keyDown.charCode());
            if (TMenuItem* item = findItem(c)) {
              current = static_cast<std::size_t>(item - menu->items.data());
              if (!itemEnabled(*item)) break;
              if (!item->isSubMenu()) return {Kind::chosen, item->command, {}};
              Outcome inner = runSubMenu(current);
              if (inner.kind != Kind::cancel) return inner;
            } else {
              // The key of any item of the whole menu tree chooses it from here too.
              TMenuView* top = this;
              while (top->parentMenu) top = top->parentMenu;
              // hotKey searches downwards, so the search has to start from the topmost menu.
              if (TMenuItem* hot = top->hotKey(key)) return {Kind::chosen, hot->command, {}};
            }
            break;
          }
        }
        break;
      }
      default:
        break;
    }
  }
}
