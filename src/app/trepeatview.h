#pragma once
// The number of the running repetition of the rolled pattern, one digit beside the grid.

#include "tv/tview.h"

class TRepeatView : public TView {
 public:
  explicit TRepeatView(const TRect& bounds);
  void draw() override;
};
