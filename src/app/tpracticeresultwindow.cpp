/*
 * Frames a list of result lines and closes on Esc, Alt-F3, or the stop and cancel commands,
 * whether it runs modally or not.
 */
#include "app/tpracticeresultwindow.h"

#include <memory>

#include "app/commands.h"
#include "app/tpracticeresultview.h"

TPracticeResultWindow::TPracticeResultWindow(const TRect& bounds, std::string_view title, std::vector<std::string> lines)
    : TWindow(bounds, title, wnNoNumber) {
  // Replaces the window's default flags, leaving no grow or zoom.
  flags = wfMove | wfClose;
  insert(std::make_unique<TPracticeResultView>(getExtent().grow(-1, -1), std::move(lines)));
}

void TPracticeResultWindow::closeOrEnd() {
  if (state & sfModal) {
    endModal(cmCancel);
  } else {
    close();
  }
}

void TPracticeResultWindow::handleEvent(TEvent& event) {
  if (event.what == evKeyDown && (event.keyDown.keyCode == kbEsc || event.keyDown.keyCode == kbAltF3)) {
    // Cleared before closing, so the handler needs nothing of the window once it may be gone.
    clearEvent(event);
    closeOrEnd();
    return;
  }
  // The status line makes Esc a stop and Alt-F3 a close: the stop goes on to the desktop.
  if (event.what == evCommand && (event.message.command == cmStop || event.message.command == cmCancel)) {
    if (event.message.command == cmCancel) clearEvent(event);
    closeOrEnd();
    return;
  }
  TWindow::handleEvent(event);
}
