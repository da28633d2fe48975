/*
 * Draws a one-row menu line and turns key, mouse and command events into menu choices. An event
 * reaching handleEvent either becomes an item's command directly through hotKey, or goes to
 * activate, which has the owner run the bar modally until run returns. That loop keeps the
 * highlighted index and drops boxes down from it; each box answers with an Outcome that tells the
 * bar to move, wait or leave.
 */
#include "tv/tmenubar.h"

#include <utility>

#include "tv/tgroup.h"

// The base receives the address of ownMenu before that member is constructed, which works because
// the base constructor only stores the pointer.
TMenuBar::TMenuBar(const TRect& bounds, TMenu aMenu) : TMenuView(bounds, &ownMenu, nullptr), ownMenu(std::move(aMenu)) {
  growMode = gfGrowHiX;
  options |= ofPreProcess;
}

TRect TMenuBar::getItemRect(std::size_t index) {
  // " Name " one after the other from column 1.
  int x = 1;
  // The marks around a hot letter take no column: with menus File and Edit, item 0 covers columns
  // 1 to 6 and item 1 starts at 1 + 4 + 2 = 7.
  for (std::size_t i = 0; i < index && i < menu->items.size(); ++i) x += cstrlen(menu->items[i].name) + 2;
  // An index past the end gives a rectangle of width 0.
  const int w = index < menu->items.size() ? cstrlen(menu->items[index].name) + 2 : 0;
  return TRect(x, 0, x + w, 1);
}

void TMenuBar::draw() {
  const TMenuColors colors(*this);
  TDrawBuffer b;
  b.moveChar(0, ' ', static_cast<std::uint8_t>(colors.normal & 0xFF), size.x);
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const TMenuItem& item = menu->items[i];
    const TRect r = getItemRect(i);
    // An item that does not fit whole is left out, and so are those after it, which lie further
    // right.
    if (r.b.x > size.x) break;
    const bool enabled = itemEnabled(item);
    const bool highlighted = active && i == current;
    const std::uint16_t color = colors.pick(highlighted, enabled);
    b.moveChar(r.a.x, ' ', static_cast<std::uint8_t>(color & 0xFF), r.b.x - r.a.x);
    b.moveCStr(r.a.x + 1, item.name, color);
  }
  writeLine(0, 0, size.x, 1, b);
}

void TMenuBar::activate(TEvent& event, std::size_t index, bool dropDown) {
  // This and openOnStart must be set before execView, because run reads both.
  current = index;
  openOnStart = dropDown;
  const std::uint16_t command = owner ? owner->execView(this) : 0;
  if (command != 0 && commandEnabled(command)) {
    event = commandEvent(command);
  } else {
    clearEvent(event);
  }
}

void TMenuBar::handleEvent(TEvent& event) {
  TMenuView::handleEvent(event);
  switch (event.what) {
    case evMouseDown:
      if (mouseInView(event.mouse.where)) {
        const int i = itemAt(event.mouse.where);
        if (i >= 0) {
          activate(event, static_cast<std::size_t>(i), true);
        } else {
          clearEvent(event);
        }
      }
      break;
    case evKeyDown: {
      const std::uint16_t key = event.keyDown.keyCode;
      if (key == kbF10) {
        activate(event, 0, false);
        break;
      }
      // A menu's letter first, then the items' keys.
      if (const char c = getAltChar(key); c != 0) {
        if (TMenuItem* item = findItem(c)) {
          activate(event, static_cast<std::size_t>(item - menu->items.data()), true);
          break;
        }
      }
      // hotKey returns only enabled command items, so the event can become the command without
      // running the bar.
      if (TMenuItem* item = hotKey(key)) {
        event = commandEvent(item->command);
      }
      break;
    }
    case evCommand:
      if (event.message.command == cmMenu) activate(event, 0, false);
      break;
    case evBroadcast:
      // Item colours depend on which commands are enabled.
      if (event.message.command == cmCommandSetChanged) drawView();
      break;
    default:
      break;
  }
}

TMenuView::Outcome TMenuBar::run() {
  using Kind = Outcome::Kind;
  bool open = openOnStart;
  const std::size_t n = menu->items.size();
  // An empty menu gives the default Outcome, a cancel, before items[current] is read.
  if (n == 0) return {};
  for (;;) {
    drawView();
    // On an item without a submenu the loop waits for input but open stays set, so moving on to an
    // item with a submenu drops that one down at once.
    if (open && menu->items[current].isSubMenu()) {
      Outcome outcome = runSubMenu(current);
      switch (outcome.kind) {
        case Kind::chosen:
        case Kind::close:
          return outcome;
        case Kind::cancel:
          open = false;  // the bar stays active; a second Esc leaves it
          continue;
        case Kind::left:
          moveHighlight(-1);
          continue;
        case Kind::right:
          moveHighlight(1);
          continue;
        case Kind::mouseElsewhere: {
          // The click comes in screen coordinates, so the bar can look it up after the box is
          // gone.
          const int i = itemAt(outcome.event.mouse.where);
          if (i < 0) return {Kind::close, 0, {}};
          current = static_cast<std::size_t>(i);
          continue;
        }
      }
    }
    TEvent e;
    getEvent(e);
    // endModal only sets a flag, so it is tested after each wait and before the event is used.
    if (ended()) return {Outcome::Kind::close, 0, {}};
    switch (e.what) {
      case evMouseDown: {
        const int i = itemAt(e.mouse.where);
        if (i < 0) return {Kind::close, 0, {}};
        current = static_cast<std::size_t>(i);
        open = true;
        break;
      }
      case evKeyDown: {
        const std::uint16_t key = e.keyDown.keyCode;
        if (key == kbLeft) {
          moveHighlight(-1);
        } else if (key == kbRight) {
          moveHighlight(1);
        } else if (key == kbEsc || key == kbF10) {
          return {Kind::cancel, 0, {}};
        } else if (key == kbDown || key == kbEnter) {
          const TMenuItem& item = menu->items[current];
          if (item.isSubMenu()) {
            open = true;
          } else if (itemEnabled(item)) {
            return {Kind::chosen, item.command, {}};
          }
        } else {
          // While the bar runs, a plain letter works as well as one with Alt.
          const char c = getAltChar(key) ? getAltChar(key) : static_cast<char>(e.keyDown.charCode());
          if (TMenuItem* item = findItem(c)) {
            current = static_cast<std::size_t>(item - menu->items.data());
            if (item->isSubMenu()) {
              open = true;
            } else if (itemEnabled(*item)) {
              return {Kind::chosen, item->command, {}};
            }
          } else if (TMenuItem* hot = hotKey(key)) {
            return {Kind::chosen, hot->command, {}};
          }
        }
        break;
      }
      default:
        break;
    }
  }
}
