/*
 * Implements the behaviour views share: clipped drawing, colour mapping, placement, focus, modal
 * lookup and the enabled commands. Most operations climb the owner chain: cells and cursor
 * positions gain an origin at each level, colour indexes pass through each palette, and event
 * requests are handed to the owner. State changes go through setState(), which updates the flag
 * first and then redraws, moves the cursor or notifies the owner. The command set and its changed
 * flag are static, so all views share them.
 */
#include "tv/tview.h"

#include <algorithm>
#include <array>
#include <climits>

#include "tv/tgroup.h"
#include "tv/tprogram.h"
#include "tv/tscreen.h"

TCommandSet TView::defaultCommands() {
  TCommandSet set;
  // Start from all 256 bits set, so a command not listed below is enabled from the start.
  set.set();
  for (std::uint16_t c : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) set.reset(c);
  return set;
}

TCommandSet TView::curCommandSet = TView::defaultCommands();
bool TView::commandSetChanged = false;

// --- Writing ---------------------------------------------------------------------------------
//
// A row of cells travels from the view up through its owners to the screen. At every level it
// is cut to the view's extent, the parts that views in front of it cover are dropped, the parts
// under a front view's shadow are darkened, and what is left goes on to the owner. A locked
// group keeps nothing: it notes that it must redraw itself when unlocked.

class ViewWriter {
 public:
  // Cells for columns x0..x1-1 of row y of `view` (view coordinates).
  static void writeRow(const TView* view, int y, int x0, int x1, const std::uint16_t* cells) {
    for (;;) {
      if (!(view->state & sfVisible) || y < 0 || y >= view->size.y) return;
      if (x0 < 0) {
        // x0 is negative here, so this moves the pointer forward: with x0 = -3 the first three
        // cells are skipped and column 0 shows cells[3].
        cells -= x0;
        x0 = 0;
      }
      x1 = std::min(x1, view->size.x);
      if (x0 >= x1) return;
      TGroup* group = view->owner;
      if (group == nullptr) {
        // A view without an owner is the root, so adding its origin gives screen coordinates.
        TScreen::writeRow(x0 + view->origin.x, y + view->origin.y, x1 - x0, cells);
        return;
      }
      if (group->lockFlag_ > 0) {
        group->drawnWhileLocked_ = true;
        return;
      }
      const std::size_t index = group->indexOf(view);
      // An index equal to count() means the group does not list the view, so there is no Z-order
      // to test against and the row is dropped.
      if (index == group->count()) return;
      const int gy = y + view->origin.y;
      const int gx0 = x0 + view->origin.x;
      const int gx1 = x1 + view->origin.x;
      // Views in front may cut the row into pieces; the common case is one piece that goes on.
      if (!passFront(group, index + 1, gy, gx0, gx1, cells)) return;
      view = group;
      y = gy;
      x0 = gx0;
      x1 = gx1;
    }
  }

 private:
  // Checks the row against the views in front from `from` on. Returns true when the row is
  // uncovered and unshadowed (the caller passes it on); otherwise it has passed on the pieces
  // itself and returns false.
  static bool passFront(TGroup* group, std::size_t from, int y, int x0, int x1, const std::uint16_t* cells) {
    // Returns at the first view that covers or shades part of the row. The recursion through
    // sendOn() then tests each remaining piece against the views further in front.
    for (std::size_t i = from; i < group->count(); ++i) {
      const TView* front = group->at(i);
      if (!(front->state & sfVisible)) continue;
      const TRect r = front->getBounds();
      if (y >= r.a.y && y < r.b.y && x0 < r.b.x && x1 > r.a.x) {
        // For a front view on columns 10-19 and a row on columns 5-29, the left piece is 5-9 and
        // the right piece 20-29, read from cells + 15. The left piece moves on to view i + 1,
        // because a shadow never falls to the left; the right one repeats view i, where it no
        // longer overlaps and reaches the shadow test.
        if (x0 < r.a.x) sendOn(group, i + 1, y, x0, r.a.x, cells);
        // The piece on the right may still lie under this view's own shadow.
        if (x1 > r.b.x) sendOn(group, i, y, r.b.x, x1, cells + (r.b.x - x0));
        return false;
      }
      if (front->state & sfShadow) {
        // The shadow: two columns right of the view from its second row, and the row below
        // it from its third column.
        int sx0 = 0, sx1 = 0;
        // A view with bounds (10,5)-(20,8) shades columns 20-21 on rows 6 and 7, and columns 12-21
        // on row 8.
        if (y >= r.a.y + shadowSize.y && y < r.b.y) {
          sx0 = r.b.x;
          sx1 = r.b.x + shadowSize.x;
        } else if (y == r.b.y) {
          sx0 = r.a.x + shadowSize.x;
          sx1 = r.b.x + shadowSize.x;
        }
        if (sx0 < sx1 && x0 < sx1 && x1 > sx0) {
          const int m0 = std::max(x0, sx0), m1 = std::min(x1, sx1);
          if (x0 < m0) sendOn(group, i + 1, y, x0, m0, cells);
          // The caller's cells are const and may be reused for further rows, so the shaded part is
          // built in a local copy. The character byte stays and the attribute byte is replaced:
          // 0x1F41 becomes 0x0841.
          std::array<std::uint16_t, TDrawBuffer::kMaxWidth> dark;
          for (int x = m0; x < m1; ++x) {
            dark[static_cast<std::size_t>(x - m0)] =
                static_cast<std::uint16_t>((cells[x - x0] & 0x00FF) | (shadowAttr << 8));
          }
          sendOn(group, i + 1, y, m0, m1, dark.data());
          if (x1 > m1) sendOn(group, i + 1, y, m1, x1, cells + (m1 - x0));
          return false;
        }
      }
    }
    return true;
  }

  // A piece in group coordinates that has passed the views in front before `from`.
  static void sendOn(TGroup* group, std::size_t from, int y, int x0, int x1, const std::uint16_t* cells) {
    // Group coordinates are the view coordinates of the group itself, so a piece that got past all
    // front views continues one level up as a row of the group.
    if (passFront(group, from, y, x0, x1, cells)) writeRow(group, y, x0, x1, cells);
  }
};

TView::TView(const TRect& bounds) { setBounds(bounds); }

TView::~TView() = default;

// --- Hooks -----------------------------------------------------------------------------------

void TView::draw() {
  TDrawBuffer b;
  b.moveChar(0, ' ', mapColor(1), size.x);
  writeLine(0, 0, size.x, size.y, b);
}

void TView::handleEvent(TEvent& event) {
  // Only a click on a selectable view that is neither selected nor disabled is treated here. The
  // event is cleared if the focus was refused, or if the click should do no more than select; an
  // override calling this first must expect evNothing afterwards.
  if (event.what == evMouseDown && !(state & (sfSelected | sfDisabled)) && (options & ofSelectable)) {
    if (!focus() || !(options & ofFirstClick)) clearEvent(event);
  }
}

TPalette TView::getPalette() const { return {}; }

void TView::setState(std::uint16_t aState, bool enable) {
  if (enable) {
    state |= aState;
  } else {
    state &= static_cast<std::uint16_t>(~aState);
  }
  // The flag is already changed at this point; without an owner there is nothing to redraw or
  // notify.
  if (owner == nullptr) return;
  // The whole argument is compared, so a combination of flags changes the state but triggers none
  // of these reactions.
  switch (aState) {
    case sfVisible:
      // sfExposed has to follow before the drawing below, since drawView() does nothing for a view
      // that is not exposed.
      if (owner->state & sfExposed) setState(sfExposed, enable);
      if (enable) {
        // The shadow lies outside the view's own bounds, so only the owner can draw it.
        if (state & sfShadow) {
          owner->drawView();
        } else {
          drawView();
        }
      } else {
        drawUnderRect(getBounds());
      }
      if (options & ofSelectable) owner->resetCurrent();
      break;
    case sfCursorVis:
    case sfCursorIns:
      drawCursor();
      break;
    case sfShadow:
      drawUnderRect(getBounds());
      break;
    case sfFocused:
      resetCursor();
      message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
      break;
    default:
      break;
  }
}

bool TView::valid(std::uint16_t) { return true; }
std::size_t TView::dataSize() { return 0; }
void TView::getData(TDataFields) {}
void TView::setData(TConstDataFields) {}

std::uint16_t TView::getHelpCtx() { return (state & sfDragging) ? hcDragging : helpCtx; }

void TView::changeBounds(const TRect& bounds) {
  setBounds(bounds);
  drawView();
}

void TView::calcBounds(TRect& bounds, TPoint delta) {
  bounds = getBounds();
  // Moves one edge. The owner already has its new size, so ownerSize - d is the old one. In
  // relative mode the edge is scaled and rounded by adding half the old size: edge 43 in an owner
  // grown from 80 to 100 gives (4300 + 40) / 80 = 54. An old size of zero leaves the edge alone
  // and avoids dividing by zero.
  auto grow = [this](int& edge, int ownerSize, int d) {
    if (growMode & gfGrowRel) {
      if (ownerSize != d) edge = (edge * ownerSize + ((ownerSize - d) >> 1)) / (ownerSize - d);
    } else {
      edge += d;
    }
  };
  const TPoint s = owner ? owner->size : TPoint{0, 0};
  if (growMode & gfGrowLoX) grow(bounds.a.x, s.x, delta.x);
  if (growMode & gfGrowHiX) grow(bounds.b.x, s.x, delta.x);
  if (growMode & gfGrowLoY) grow(bounds.a.y, s.y, delta.y);
  if (growMode & gfGrowHiY) grow(bounds.b.y, s.y, delta.y);
  TPoint minLim, maxLim;
  sizeLimits(minLim, maxLim);
  // The low edge stays and the high edge gives way to the limits. Overrides of sizeLimits() must
  // keep min <= max, as std::clamp requires.
  bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, minLim.x, maxLim.x);
  bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, minLim.y, maxLim.y);
}

void TView::sizeLimits(TPoint& min, TPoint& max) {
  min = {0, 0};
  max = owner ? owner->size : TPoint{INT_MAX, INT_MAX};
}

std::uint16_t TView::execute() { return cmCancel; }

void TView::endModal(std::uint16_t command) {
  // The request goes to the nearest modal view among this one and its owners. The test against
  // this stops the call from recursing forever when the view is itself modal.
  if (TView* top = topView(); top != nullptr && top != this) top->endModal(command);
}

void TView::getEvent(TEvent& event) {
  if (owner) {
    owner->getEvent(event);
  } else {
    event.what = evNothing;
  }
}

void TView::putEvent(const TEvent& event) {
  if (owner) owner->putEvent(event);
}

bool TView::eventAvail() { return owner != nullptr && owner->eventAvail(); }

void TView::resetCursor() {
  // There is one screen cursor, so it is hidden unless the view is visible, focused, wants a
  // cursor and has it inside its extent.
  constexpr std::uint16_t kShown = sfVisible | sfCursorVis | sfFocused;
  if ((state & kShown) == kShown && getExtent().contains(cursor)) {
    // The cursor shows only where no view in front covers it and every owner holds it.
    TPoint p = cursor;
    const TView* v = this;
    bool covered = false;
    while (v->owner != nullptr && !covered) {
      // p is now in the owner's coordinates, the same ones used by the bounds of the sibling views
      // checked next.
      p += v->origin;
      const TGroup* g = v->owner;
      for (std::size_t i = g->indexOf(v) + 1; i < g->count() && !covered; ++i) {
        covered = (g->at(i)->state & sfVisible) && g->at(i)->getBounds().contains(p);
      }
      covered = covered || !g->getExtent().contains(p);
      v = g;
    }
    if (!covered) {
      // The loop ended at the root, whose origin has not been added yet.
      p += v->origin;
      TScreen::setCursor(p.x, p.y);
      return;
    }
  }
  TScreen::hideCursor();
}

// --- Drawing ---------------------------------------------------------------------------------

void TView::drawView() {
  if (exposed()) {
    draw();
    drawCursor();
  }
}

bool TView::exposed() const { return (state & sfExposed) && (state & sfVisible); }

std::uint8_t TView::mapColor(std::uint8_t index) const {
  if (index == 0) return errorAttr;
  // Each non-empty palette translates the index for the next owner, and what remains after the
  // root is the attribute. If the view maps 1 to 6 and its owner maps 6 to 0x1F, index 1 yields
  // 0x1F. An index of zero or beyond a palette's size yields errorAttr.
  for (const TView* v = this; v != nullptr; v = v->owner) {
    const TPalette p = v->getPalette();
    if (p.empty()) continue;
    if (index > p.size()) return errorAttr;
    index = p[index];
    if (index == 0) return errorAttr;
  }
  return index;
}

std::uint16_t TView::getColor(std::uint16_t colors) const {
  const auto low = mapColor(static_cast<std::uint8_t>(colors & 0xFF));
  // A zero high byte means no second colour and stays zero; mapColor(0) would turn it into
  // errorAttr.
  const auto high = (colors >> 8) ? mapColor(static_cast<std::uint8_t>(colors >> 8)) : 0;
  return static_cast<std::uint16_t>(low | (high << 8));
}

void TView::writeBuf(int x, int y, int w, int h, const std::uint16_t* cells) {
  if (!exposed() || w <= 0) return;
  // Lines are w cells apart in the buffer even when clipping shows fewer of them.
  for (int row = 0; row < h; ++row) ViewWriter::writeRow(this, y + row, x, x + w, cells + row * w);
}

void TView::writeLine(int x, int y, int w, int h, const TDrawBuffer& buffer) { writeLine(x, y, w, h, buffer.data()); }

void TView::writeLine(int x, int y, int w, int h, const std::uint16_t* cells) {
  if (!exposed() || w <= 0) return;
  // Reads no more cells than a TDrawBuffer holds; the same cells are repeated on all h lines.
  w = std::min(w, TDrawBuffer::kMaxWidth);
  for (int row = 0; row < h; ++row) ViewWriter::writeRow(this, y + row, x, x + w, cells);
}

void TView::writeChar(int x, int y, char c, std::uint8_t color, int count) {
  if (count <= 0) return;
  TDrawBuffer b;
  // Must come before moveChar(), which fills a buffer of that fixed width.
  count = std::min(count, TDrawBuffer::kMaxWidth);
  b.moveChar(0, c, mapColor(color), count);
  writeLine(x, y, count, 1, b);
}

void TView::writeStr(int x, int y, std::string_view str, std::uint8_t color) {
  if (str.empty()) return;
  TDrawBuffer b;
  const int n = b.moveStr(0, str, mapColor(color));
  writeLine(x, y, n, 1, b);
}

// --- Place -----------------------------------------------------------------------------------

TRect TView::getBounds() const { return TRect(origin, origin + size); }
TRect TView::getExtent() const { return TRect(0, 0, size.x, size.y); }

TPoint TView::makeGlobal(TPoint local) const {
  for (const TView* v = this; v != nullptr; v = v->owner) local += v->origin;
  return local;
}

TPoint TView::makeLocal(TPoint global) const {
  for (const TView* v = this; v != nullptr; v = v->owner) global -= v->origin;
  return global;
}

bool TView::mouseInView(TPoint where) const { return getExtent().contains(makeLocal(where)); }

bool TView::containsMouse(const TEvent& event) const {
  return (state & sfVisible) && mouseInView(event.mouse.where);
}

void TView::locate(TRect bounds) {
  // The limits are applied first, so a request that ends up at the present bounds costs no redraw.
  TPoint minLim, maxLim;
  sizeLimits(minLim, maxLim);
  bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, minLim.x, maxLim.x);
  bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, minLim.y, maxLim.y);
  const TRect old = getBounds();
  if (bounds == old) return;
  // The new bounds must be in place before the old area is redrawn, or the owner would paint the
  // view at its old position again.
  changeBounds(bounds);
  if (owner && (state & sfVisible)) drawUnderRect(old);
}

void TView::moveTo(int x, int y) { locate(TRect(x, y, x + size.x, y + size.y)); }
void TView::growTo(int x, int y) { locate(TRect(origin.x, origin.y, origin.x + x, origin.y + y)); }

void TView::setBounds(const TRect& bounds) {
  origin = bounds.a;
  size = bounds.b - bounds.a;
}

void TView::dragView(TEvent& event, std::uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize) {
  // Runs its own event loop until the button is released, so it needs an owner to fetch events and
  // the mouse-down that began the drag.
  if (owner == nullptr || event.what != evMouseDown) return;
  setState(sfDragging, true);
  auto place = [&](TPoint p, TPoint s) {
    s.x = std::clamp(s.x, minSize.x, maxSize.x);
    s.y = std::clamp(s.y, minSize.y, maxSize.y);
    // Without a limit bit the view keeps at least one cell inside the limits.
    p.x = std::clamp(p.x, (mode & dmLimitLoX) ? limits.a.x : limits.a.x - s.x + 1,
                     std::max(limits.a.x - s.x + 1, (mode & dmLimitHiX) ? limits.b.x - s.x : limits.b.x - 1));
    p.y = std::clamp(p.y, (mode & dmLimitLoY) ? limits.a.y : limits.a.y - s.y + 1,
                     std::max(limits.a.y - s.y + 1, (mode & dmLimitHiY) ? limits.b.y - s.y : limits.b.y - 1));
    locate(TRect(p, p + s));
  };
  if (mode & dmDragMove) {
    // Keeps the grabbed cell under the mouse: a view at (10,5) pressed at (14,5) has offset
    // (-4,0), so the mouse at (20,8) puts it at (16,8).
    const TPoint offset = origin - owner->makeLocal(event.mouse.where);
    do {
      place(owner->makeLocal(event.mouse.where) + offset, size);
    } while (mouseEvent(event, evMouseMove));
  } else if (mode & dmDragGrow) {
    // The same idea for the size: the distance between mouse and bottom-right corner stays
    // constant while the origin is fixed.
    const TPoint offset = size - owner->makeLocal(event.mouse.where);
    do {
      place(origin, owner->makeLocal(event.mouse.where) + offset);
    } while (mouseEvent(event, evMouseMove));
  }
  setState(sfDragging, false);
}

void TView::drawUnderRect(const TRect&) {
  // Whatever lay under the old place (or its shadow) comes back: the owner redraws.
  if (owner) owner->drawView();
}

// --- State -----------------------------------------------------------------------------------

void TView::show() {
  if (!(state & sfVisible)) setState(sfVisible, true);
}

void TView::hide() {
  if (state & sfVisible) setState(sfVisible, false);
}

void TView::select() {
  if (!(options & ofSelectable) || owner == nullptr) return;
  if (options & ofTopSelect) {
    // Moving to the front ends in the owner's resetCurrent(), so setCurrent() is not called
    // directly on this path.
    makeFirst();
  } else {
    owner->setCurrent(this, TGroup::SelectMode::normalSelect);
  }
}

bool TView::focus() {
  // Ends the climb through the owners at a view that is already selected or modal.
  if ((state & (sfSelected | sfModal)) || owner == nullptr) return true;
  // Owners go first, so a refusal further out leaves this level's current view untouched.
  if (!owner->focus()) return false;
  TView* leaving = owner->current;
  // A view with ofValidate can keep the focus by returning false from valid(cmReleasedFocus).
  if (leaving && leaving != this && (leaving->options & ofValidate) && !leaving->valid(cmReleasedFocus)) return false;
  select();
  return true;
}

void TView::makeFirst() {
  if (owner) putInFrontOf(owner->last());
}

void TView::putInFrontOf(TView* target) {
  // The target must be a sibling; nullptr is allowed and stands for the back.
  if (owner == nullptr || target == this || (target && target->owner != owner)) return;
  const std::size_t from = owner->indexOf(this);
  // Already directly in front of the target, so the order and the screen stay as they are.
  if (target && owner->indexOf(target) + 1 == from) {
    if (options & ofSelectable) owner->resetCurrent();
    return;
  }
  // The group is held in a local so that the steps after take() do not depend on owner, which is
  // set again once the view is back in place.
  TGroup* group = owner;
  group->place(group->take(this), target);
  owner = group;
  if (state & sfVisible) group->drawView();
  if (options & ofSelectable) group->resetCurrent();
}

TView* TView::nextView() const {
  if (owner == nullptr) return nullptr;
  const std::size_t i = owner->indexOf(this);
  return i + 1 < owner->count() ? owner->at(i + 1) : nullptr;
}

TView* TView::prevView() const {
  if (owner == nullptr) return nullptr;
  const std::size_t i = owner->indexOf(this);
  // The upper bound rejects a view the group does not list, whose index would equal count().
  return i > 0 && i < owner->count() ? owner->at(i - 1) : nullptr;
}

TView* TView::topView() {
  for (TView* v = this; v != nullptr; v = v->owner) {
    if (v->state & sfModal) return v;
  }
  return nullptr;
}

// --- Cursor ----------------------------------------------------------------------------------

void TView::setCursor(int x, int y) {
  cursor = {x, y};
  drawCursor();
}

void TView::showCursor() { setState(sfCursorVis, true); }
void TView::hideCursor() { setState(sfCursorVis, false); }
void TView::normalCursor() { setState(sfCursorIns, false); }
void TView::blockCursor() { setState(sfCursorIns, true); }

void TView::drawCursor() {
  // resetCursor() hides the screen cursor when its view is not focused, so an unfocused view
  // calling it here would switch off the cursor of the focused one.
  if (state & sfFocused) resetCursor();
}

// --- Events ----------------------------------------------------------------------------------

void TView::clearEvent(TEvent& event) {
  event.what = evNothing;
  // message() returns this pointer to the sender, which learns from it who handled the event.
  event.message.infoPtr = this;
}

bool TView::mouseEvent(TEvent& event, std::uint16_t mask) {
  // Events of other kinds are fetched and dropped. A button release always ends the wait, so a
  // drag loop cannot miss it.
  do {
    getEvent(event);
  } while (!(event.what & (mask | evMouseUp)));
  return event.what != evMouseUp;
}

void TView::keyEvent(TEvent& event) {
  do {
    getEvent(event);
  } while (event.what != evKeyDown);
}

// --- Commands --------------------------------------------------------------------------------

bool TView::commandEnabled(std::uint16_t command) { return command > 255 || curCommandSet.test(command); }

void TView::enableCommand(std::uint16_t command) {
  // Commands above 255 have no bit in the set and count as enabled at all times. The changed flag
  // is raised only when a bit really flips, which spares needless broadcasts.
  if (command > 255 || curCommandSet.test(command)) return;
  curCommandSet.set(command);
  commandSetChanged = true;
}

void TView::disableCommand(std::uint16_t command) {
  if (command > 255 || !curCommandSet.test(command)) return;
  curCommandSet.reset(command);
  commandSetChanged = true;
}

void TView::enableCommands(const TCommandSet& commands) {
  // The result is built first and compared with the current set, so enabling commands that are
  // already on does not raise the flag.
  const TCommandSet next = curCommandSet | commands;
  if (next != curCommandSet) commandSetChanged = true;
  curCommandSet = next;
}

void TView::disableCommands(const TCommandSet& commands) {
  const TCommandSet next = curCommandSet & ~commands;
  if (next != curCommandSet) commandSetChanged = true;
  curCommandSet = next;
}

void TView::getCommands(TCommandSet& commands) { commands = curCommandSet; }

void TView::setCommands(const TCommandSet& commands) {
  if (commands != curCommandSet) commandSetChanged = true;
  curCommandSet = commands;
}

void* message(TView* receiver, std::uint16_t what, std::uint16_t command, void* infoPtr) {
  if (receiver == nullptr) return nullptr;
  TEvent event = commandEvent(command, infoPtr);
  // commandEvent() fills in command and infoPtr; the kind is then replaced so that broadcasts can
  // use the same path.
  event.what = what;
  if (receiver == TProgram::application) {
    // The application's own handleEvent is the program's loop pass and sees only the events
    // its loop fetched; notices sent to the application (a view got the focus ...) go to its
    // views, so that no pass runs from inside a dialog.
    TProgram::application->TGroup::handleEvent(event);
  } else {
    receiver->handleEvent(event);
  }
  // Handling is synchronous, so the local event already holds the answer. A handler that clears
  // the event but leaves infoPtr null looks the same to the sender as no handler.
  return event.what == evNothing ? event.message.infoPtr : nullptr;
}
