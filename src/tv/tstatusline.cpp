/*
 * Shows the items of the definition that fits the current help context and turns clicks and
 * shortcut keys into commands. update finds that context and stores it in shownCtx_; drawing, hit
 * testing and key handling all pick their items from it through findDef, so they change together.
 * A chosen item is not carried out here: the incoming event is overwritten with a command event,
 * which the caller then finds in its place.
 */
#include "tv/tstatusline.h"

#include <utility>

#include "tv/tgroup.h"
#include "tv/tmenuview.h"
#include "tv/tprogram.h"

// Takes and returns the definition by value, so items can be chained as def + item + item and keep
// that order.
TStatusDef operator+(TStatusDef def, TStatusItem item) {
  def.items.push_back(std::move(item));
  return def;
}

TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusDef> aDefs) : TView(bounds), defs(std::move(aDefs)) {
  // Pre-processing lets the line see keys before the focused view does, so its shortcuts work
  // while another view has the focus.
  options |= ofPreProcess;
  eventMask |= evBroadcast;
  growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
}

TStatusLine::TStatusLine(const TRect& bounds, TStatusDef def) : TStatusLine(bounds, std::vector<TStatusDef>{std::move(def)}) {}

std::string TStatusLine::hint(std::uint16_t) { return {}; }

const TStatusDef* TStatusLine::findDef() const {
  for (const auto& def : defs) {
    // Both limits are inclusive and the first match wins, so a narrow range must stand before a
    // wider one that overlaps it.
    if (shownCtx_ >= def.min && shownCtx_ <= def.max) return &def;
  }
  return nullptr;
}

void TStatusLine::update() {
  // The help context of the innermost modal view: the application's, or a dialog's.
  TView* top = TProgram::application;
  for (TView* v = top; v != nullptr;) {
    // Follows the chain of current views downwards and keeps the last modal one, so a dialog
    // inside the desktop takes over from the application. A view that is no group, or a group
    // without a current view, ends the walk.
    if (v->state & sfModal) top = v;
    auto* group = dynamic_cast<TGroup*>(v);
    v = group ? group->current : nullptr;
  }
  const std::uint16_t h = top ? top->getHelpCtx() : hcNoContext;
  if (h != shownCtx_) {
    shownCtx_ = h;
    drawView();
  }
}

void TStatusLine::draw() { drawSelect(nullptr); }

void TStatusLine::drawSelect(const TStatusItem* selected) {
  const TMenuColors colors(*this);
  TDrawBuffer b;
  b.moveChar(0, ' ', static_cast<std::uint8_t>(colors.normal & 0xFF), size.x);
  int x = 0;
  if (const TStatusDef* def = findDef()) {
    for (const auto& item : def->items) {
      // An item without text takes no room on the line, yet its key still works in handleEvent.
      if (item.text.empty()) continue;
      const int l = cstrlen(item.text);
      if (x + l + 2 > size.x) break;
      const bool enabled = commandEnabled(item.command);
      const std::uint16_t color = colors.pick(&item == selected, enabled);
      b.moveChar(x, ' ', static_cast<std::uint8_t>(color & 0xFF), l + 2);
      b.moveCStr(x + 1, item.text, color);
      x += l + 2;
    }
  }
  const std::string h = hint(shownCtx_);
  // The hint needs its two-cell separator and at least one more column. In 80 columns with items
  // up to x = 70 it is cut to 8 characters.
  if (!h.empty() && x + 2 < size.x) {
    b.moveStr(x, "\xB3 ", static_cast<std::uint8_t>(colors.normal & 0xFF));
    b.moveStr(x + 2, std::string_view(h).substr(0, static_cast<std::size_t>(size.x - x - 2)), static_cast<std::uint8_t>(colors.normal & 0xFF));
  }
  writeLine(0, 0, size.x, 1, b);
}

const TStatusItem* TStatusLine::itemAt(TPoint local) const {
  if (local.y != 0) return nullptr;
  const TStatusDef* def = findDef();
  if (def == nullptr) return nullptr;
  int x = 0;
  for (const auto& item : def->items) {
    if (item.text.empty()) continue;
    // The same width as in drawSelect, text plus a blank on each side: texts of 6 and 4 cells
    // cover columns 0..7 and 8..13.
    const int w = cstrlen(item.text) + 2;
    if (local.x >= x && local.x < x + w) return &item;
    x += w;
  }
  return nullptr;
}

void TStatusLine::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  switch (event.what) {
    case evMouseDown: {
      // The item under the mouse shows pressed; it acts when the button goes up on it.
      const TStatusItem* item = nullptr;
      do {
        // Off the line or between items this is null, so dragging away before release cancels the
        // click.
        item = mouseInView(event.mouse.where) ? itemAt(makeLocal(event.mouse.where)) : nullptr;
        drawSelect(item);
      } while (mouseEvent(event, evMouseMove));
      drawSelect(nullptr);
      if (item && commandEnabled(item->command)) {
        event = commandEvent(item->command);
      } else {
        clearEvent(event);
      }
      break;
    }
    case evKeyDown:
      if (const TStatusDef* def = findDef()) {
        for (const auto& item : def->items) {
          // A key whose command is disabled is left as it was and goes on to the other views.
          if (item.keyCode == event.keyDown.keyCode && commandEnabled(item.command)) {
            event = commandEvent(item.command);
            return;
          }
        }
      }
      break;
    case evBroadcast:
      // The items' colours depend on which commands are enabled.
      if (event.message.command == cmCommandSetChanged) drawView();
      break;
    default:
      break;
  }
}

TPalette TStatusLine::getPalette() const { return TPalette(cpStatusLine); }
