/*
 * Creates both scroll bars before the viewer, because its constructor takes them and sets their
 * limits while reading the file.
 */
#include "app/ttextviewerwindow.h"

#include <memory>

#include "app/ttextviewer.h"

TTextViewerWindow::TTextViewerWindow(const TRect& bounds, std::string_view fileName)
    : TWindow(bounds, fileName, wnNoNumber) {
  options |= ofTileable;
  TScrollBar* hBar = standardScrollBar(sbHorizontal | sbHandleKeyboard);
  TScrollBar* vBar = standardScrollBar(sbVertical | sbHandleKeyboard);
  // One cell less on each side keeps the frame visible.
  viewer = insert(std::make_unique<TTextViewer>(getExtent().grow(-1, -1), hBar, vBar, fileName));
}
