#include "tv/thistorywindow.h"

#include <memory>

#include "tv/thistoryviewer.h"
#include "tv/tscrollbar.h"

namespace {
// Indexes into the dialog's palette: frame passive, frame active, frame icon, scroll bar page,
// scroll bar controls, viewer normal, viewer selected.
constexpr std::string_view cpHistoryWindow = paletteBytes("\x13\x13\x15\x18\x17\x13\x14");
}  // namespace

THistoryWindow::THistoryWindow(const TRect& bounds, std::uint8_t historyId)
    : TWindow(bounds, "", wnNoNumber) {
  flags = wfClose;
  TRect r = getExtent();
  r.grow(-1, -1);
  TScrollBar* h = standardScrollBar(sbHorizontal | sbHandleKeyboard);
  TScrollBar* v = standardScrollBar(sbVertical | sbHandleKeyboard);
  viewer = insert(std::make_unique<THistoryViewer>(r, h, v, historyId));
}

TPalette THistoryWindow::getPalette() const { return TPalette(cpHistoryWindow); }

std::string THistoryWindow::getSelection() { return viewer->getText(viewer->focused, 255); }
