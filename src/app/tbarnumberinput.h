#pragma once
// TBarNumberInput: the "Takt" field of the options dialog. Besides typing, it takes the bar a
// list box of the same dialog selects (double click or Space): the list's focused text, cut to
// the field's length, becomes its content.

#include "tv/tinputline.h"

class TBarNumberInput : public TInputLine {
 public:
  TBarNumberInput(const TRect& bounds, int maxLen) : TInputLine(bounds, maxLen) {}

  void handleEvent(TEvent& event) override;
};
