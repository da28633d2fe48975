#pragma once
// A row over the grid's 32 steps with a note mark on the step that is sounding.

#include "tv/tview.h"

class TStepMarkerView : public TView {
 public:
  explicit TStepMarkerView(const TRect& bounds);
  void draw() override;
};
