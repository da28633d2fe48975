#pragma once
// TScroller: a view onto a larger area of `limit` columns and lines, shown from the offset
// `delta`; its scroll bars move the offset (and show it). A subclass draws the part at delta.
// setLimit sets the bars' ranges so that the last column and line can reach the view's edge.

#include "tv/tview.h"

class TScrollBar;

class TScroller : public TView {
 public:
  TScroller(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar);

  TPalette getPalette() const override;
  void handleEvent(TEvent& event) override;
  void setState(std::uint16_t aState, bool enable) override;
  void changeBounds(const TRect& bounds) override;

  // Takes delta from the scroll bars and redraws when it changed.
  virtual void scrollDraw();
  void scrollTo(int x, int y);
  void setLimit(int x, int y);

  TPoint delta;
  TPoint limit;
  TScrollBar* hScrollBar;
  TScrollBar* vScrollBar;

 private:
  void checkDraw();
  void showScrollBar(TScrollBar* bar);

  int drawLock_ = 0;
  bool drawFlag_ = false;
};
