/*
 * Turns a mouse press or a Down key into a modal pick list for the linked input line, and certain
 * broadcasts into new list entries. handleEvent chooses between openList and recordHistory;
 * openList records first, so the viewer it builds already finds the line's present text in the
 * list.
 */
#include "tv/thistory.h"

#include <memory>

#include "tv/history_list.h"
#include "tv/tgroup.h"
#include "tv/thistorywindow.h"
#include "tv/tinputline.h"

namespace {
// arrow, sides
constexpr std::string_view cpHistory = paletteBytes("\x16\x17");
}  // namespace

THistory::THistory(const TRect& bounds, TInputLine* aLink, std::uint8_t aHistoryId)
    : TView(bounds), link(aLink), historyId(aHistoryId) {
  // Post-processing offers the button the Down key after the focused line has left it unhandled.
  options |= ofPostProcess;
  eventMask |= evBroadcast;
}

TPalette THistory::getPalette() const { return TPalette(cpHistory); }

void THistory::draw() {
  TDrawBuffer b;
  b.moveCStr(0, "\xDE~\x19~\xDD", getColor(0x0102));
  writeLine(0, 0, size.x, size.y, b);
}

void THistory::recordHistory() {
  if (link != nullptr) historyAdd(historyId, link->data);
}

void THistory::openList() {
  if (link == nullptr || owner == nullptr || !link->focus()) return;
  recordHistory();
  TRect r = link->getBounds();
  r.a.x -= 1;
  r.b.x += 1;
  r.a.y -= 1;
  r.b.y += 7;
  r.intersect(owner->getExtent());
  // Taken off after the clipping: a line at rows 5 to 6 gives 4 to 13 and then 12, while an owner
  // 10 rows high gives 10 and then 9, which keeps its last row uncovered.
  r.b.y -= 1;
  auto window = std::make_unique<THistoryWindow>(r, historyId);
  if (owner->execView(window.get()) == cmOK) {
    std::string chosen = window->getSelection();
    if (static_cast<int>(chosen.size()) > link->maxLen) chosen.resize(static_cast<std::size_t>(link->maxLen));
    link->data = chosen;
    link->selectAll(true);
    link->drawView();
  }
}

void THistory::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (event.what == evMouseDown ||
      (event.what == evKeyDown && event.keyDown.keyCode == kbDown && link != nullptr && (link->state & sfFocused))) {
    clearEvent(event);
    openList();
    return;
  }
  if (event.what == evBroadcast) {
    if ((event.message.command == cmReleasedFocus && event.message.infoPtr == link) ||
        event.message.command == cmRecordHistory) {
      recordHistory();
    }
  }
}
