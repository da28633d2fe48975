/*
 * Holds what bars and boxes share: lookup by letter, key and position, highlight movement and the
 * modal entry point. execute runs only the first menu; it calls run, and runSubMenu calls the run
 * of each further box directly. The parentMenu links join these nested loops, so that they can
 * find the top menu and its end request.
 */
#include "tv/tmenuview.h"

#include <cctype>

#include "tv/tgroup.h"
#include "tv/tmenubox.h"

// The low byte picks the text colour and the high byte the hot letter's. The disabled pairs use
// one index twice, so the letter does not stand out there.
TMenuColors::TMenuColors(const TView& view)
    : normal(view.getColor(0x0301)),
      disabled(view.getColor(0x0202)),
      selected(view.getColor(0x0604)),
      selectedDisabled(view.getColor(0x0505)) {}

TMenuView::TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu)
    : TView(bounds), menu(aMenu), parentMenu(aParentMenu) {
  // Lets the bar receive cmCommandSetChanged.
  eventMask |= evBroadcast;
}

TMenuItem* TMenuView::findItem(char c) {
  if (menu == nullptr || c == 0) return nullptr;
  const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (auto& item : menu->items) {
    // Disabled items are found too, so callers must check itemEnabled before choosing. The first
    // match wins.
    if (!item.isLine() && ::hotKey(item.name) == wanted) return &item;
  }
  return nullptr;
}

namespace {

TMenuItem* findKey(std::vector<TMenuItem>& items, std::uint16_t keyCode) {
  for (auto& item : items) {
    if (item.isSubMenu()) {
      if (TMenuItem* found = findKey(item.subMenu, keyCode)) return found;
    } else if (!item.isLine() && item.keyCode == keyCode && keyCode != 0 && TMenuView::itemEnabled(item)) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

TMenuItem* TMenuView::hotKey(std::uint16_t keyCode) { return menu ? findKey(menu->items, keyCode) : nullptr; }

bool TMenuView::itemEnabled(const TMenuItem& item) {
  if (item.isLine() || item.disabled) return false;
  return item.isSubMenu() || commandEnabled(item.command);
}

void TMenuView::endModal(std::uint16_t) { endRequested_ = true; }

// Reads the top menu's flag, so ending that menu also ends the boxes open below it.
bool TMenuView::ended() const {
  const TMenuView* top = this;
  while (top->parentMenu) top = top->parentMenu;
  return top->endRequested_;
}

std::uint16_t TMenuView::execute() {
  // Clears a request left from an earlier run, which would end this one at once.
  endRequested_ = false;
  active = true;
  const Outcome outcome = run();
  active = false;
  drawView();
  return outcome.kind == Outcome::Kind::chosen ? outcome.command : 0;
}

std::uint16_t TMenuView::getHelpCtx() {
  if (menu && current < menu->items.size() && menu->items[current].helpCtx != hcNoContext) {
    return menu->items[current].helpCtx;
  }
  // Without a context of its own, an item takes that of the menus above it.
  return parentMenu ? parentMenu->getHelpCtx() : helpCtx;
}

TPalette TMenuView::getPalette() const { return TPalette(cpMenuView); }

TMenuView::Outcome TMenuView::runSubMenu(std::size_t index) {
  TMenuItem& item = menu->items[index];
  const TRect itemRect = getItemRect(index);
  // Below a bar item; beside a box item.
  TPoint corner = makeGlobal(itemRect.a);
  if (itemRect.b.y - itemRect.a.y == 1 && size.y == 1) {
    corner.y += 1;
  } else {
    // The item's right edge is the parent's frame column, so the new box overlaps that frame.
    corner.x = makeGlobal(itemRect.b).x;
  }
  TGroup* screen = owner;
  // The box is inserted into the owner, so its corner must be in the owner's coordinates.
  corner = screen->makeLocal(corner);
  // The box keeps a pointer to this local, so it must be destroyed before the function returns.
  TMenu subMenu{item.subMenu, 0};
  auto* box = screen->insert(std::make_unique<TMenuBox>(TMenuBox::boundsFor(subMenu, corner, screen->getExtent()),
                                                          &subMenu, this));
  // execute is not called for the box, so the highlight is switched on here.
  box->active = true;
  box->drawView();
  Outcome outcome = static_cast<TMenuView*>(box)->run();
  screen->destroy(box);
  return outcome;
}

int TMenuView::itemAt(TPoint where) {
  if (menu == nullptr) return -1;
  const TPoint local = makeLocal(where);
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    if (!menu->items[i].isLine() && getItemRect(i).contains(local)) return static_cast<int>(i);
  }
  return -1;
}

void TMenuView::moveHighlight(int step) {
  if (menu == nullptr || menu->items.empty()) return;
  const int n = static_cast<int>(menu->items.size());
  int i = static_cast<int>(current);
  // At most n steps, so a menu of nothing but separators cannot loop forever.
  for (int tries = 0; tries < n; ++tries) {
    // Adding n keeps the sum from going negative: with 5 items, -1 from item 0 gives (0 - 1 + 5) %
    // 5 = 4.
    i = (i + step + n) % n;
    if (!menu->items[static_cast<std::size_t>(i)].isLine()) break;
  }
  current = static_cast<std::size_t>(i);
}
