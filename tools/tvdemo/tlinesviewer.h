#pragma once
// TLinesViewer: a scroller over a few numbered lines, in a tileable window with both scroll
// bars, for trying scrolling, moving, zooming and closing with the mouse.

#include "tv/tscroller.h"
#include "tv/twindow.h"

class TLinesViewer : public TScroller {
 public:
  TLinesViewer(const TRect& bounds, TScrollBar* h, TScrollBar* v, int lines);
  void draw() override;

 private:
  int lines_;
};

class TLinesWindow : public TWindow {
 public:
  TLinesWindow(const TRect& bounds, int number);
};
