#pragma once
// THiHatBox: the check box of a bar editor row that sets the row's step's hi-hat mark. A
// click or Space sets the mark; cmGridRefresh shows the mark of the row's step.

#include "tv/tcheckboxes.h"

class TStepNumberView;

class THiHatBox : public TCheckBoxes {
 public:
  THiHatBox(const TRect& bounds, TStepNumberView* numberView);

  void handleEvent(TEvent& event) override;

  TStepNumberView* NumberView;

 private:
  char& mark() const;
};
