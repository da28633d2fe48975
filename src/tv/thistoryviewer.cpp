/*
 * Presents stored texts in reverse order and turns keys and clicks into the result of a modal run.
 * The constructor takes the item count from the history once, while getText asks for the count
 * again at each call, so item numbers keep their meaning only as long as no entry is added.
 */
#include "tv/thistoryviewer.h"

#include <algorithm>

#include "tv/history_list.h"
#include "tv/tscrollbar.h"

namespace {
// active, inactive, focused, selected, divider: indexes into the history window's palette
constexpr std::string_view cpHistoryViewer = paletteBytes("\x06\x06\x07\x06\x06");
}  // namespace

THistoryViewer::THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                               std::uint8_t aHistoryId)
    : TListViewer(bounds, 1, aHScrollBar, aVScrollBar), historyId(aHistoryId) {
  setRange(historyCount(historyId));
  // The newest text is the line's own; the one before it is the likely choice.
  if (range > 1) focusItem(1);
  int widest = 0;
  for (int i = 0; i < range; ++i) widest = std::max(widest, static_cast<int>(getText(i, 255).size()));
  if (hScrollBar != nullptr) hScrollBar->setRange(0, std::max(0, widest - size.x + 3));
}

TPalette THistoryViewer::getPalette() const { return TPalette(cpHistoryViewer); }

std::string THistoryViewer::getText(int item, int maxLen) {
  // Entry numbers run opposite to item numbers: with 3 texts, item 0 reads entry 2 and item 2
  // reads entry 0.
  std::string text = historyStr(historyId, historyCount(historyId) - 1 - item);
  if (static_cast<int>(text.size()) > maxLen) text.resize(static_cast<std::size_t>(std::max(0, maxLen)));
  return text;
}

void THistoryViewer::handleEvent(TEvent& event) {
  if (event.what == evKeyDown && event.keyDown.keyCode == kbEnter) {
    endModal(cmOK);
    clearEvent(event);
    return;
  }
  if ((event.what == evKeyDown && event.keyDown.keyCode == kbEsc) ||
      (event.what == evCommand && event.message.command == cmCancel)) {
    endModal(cmCancel);
    clearEvent(event);
    return;
  }
  // Read beforehand because the base handler tracks the mouse in this same event and then clears
  // it; ending the run afterwards leaves the clicked item focused for getSelection.
  const bool doubleClick = event.what == evMouseDown && event.mouse.doubleClick;
  TListViewer::handleEvent(event);
  if (doubleClick) endModal(cmOK);
}
