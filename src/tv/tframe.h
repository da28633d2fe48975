#pragma once
// TFrame: the border of a window. Active: double lines, with the close icon "[■]" on the left
// of the top line and the zoom icon on the right (as the window's flags allow), the window
// number before it; passive or being dragged: single lines, no icons. The title stands
// centred on the top line. Mouse: the close icon sends cmClose, the zoom icon or a double
// click on the top line cmZoom, a drag on the top line moves the window, a drag on the
// bottom-right corner resizes it.

#include "tv/tview.h"

class TFrame : public TView {
 public:
  explicit TFrame(const TRect& bounds);

  void draw() override;
  void handleEvent(TEvent& event) override;
  TPalette getPalette() const override;
  void setState(std::uint16_t aState, bool enable) override;
};
