#pragma once
// A row over the grid's 32 steps with a note mark on the step that is sounding (on step 0
// while the position stands beyond a shorter bar loaded since).

#include "tv/tview.h"

class TStepMarkerView : public TView {
 public:
  explicit TStepMarkerView(const TRect& bounds);
  void draw() override;
};
