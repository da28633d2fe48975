#pragma once
// TTextViewerWindow: a tileable window without a number, titled with the file name as given,
// that shows a text file in a TTextViewer with a horizontal and a vertical scroll bar on its
// frame (both take the keyboard). It is not modal: playback and the desktop go on while it
// is open; the frame's close icon, a drag of the frame and the zoom icon work with the mouse.

#include <string_view>

#include "tv/twindow.h"

class TTextViewer;

class TTextViewerWindow : public TWindow {
 public:
  TTextViewerWindow(const TRect& bounds, std::string_view fileName);

  TTextViewer* viewer = nullptr;
};
