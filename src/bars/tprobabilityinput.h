#pragma once
// TProbabilityInput: the two-digit number field of one drum's probability in a bar editor
// row, linked to the row's slider of the same drum. It follows the slider as it moves, reloads
// from BarDefinition on cmGridRefresh, and commits its text to the row's step when it loses
// the focus or the grid is about to scroll.

#include <cstdint>

#include "tv/tinputline.h"

class TProbabilityBar;
class TStepNumberView;

class TProbabilityInput : public TInputLine {
 public:
  TProbabilityInput(const TRect& bounds, TProbabilityBar* bar, TStepNumberView* numberView, bool isSnare);

  void handleEvent(TEvent& event) override;
  void setState(std::uint16_t aState, bool enable) override;

  // Stores the text (an empty or bad one as 0) as the row's probability and moves the slider.
  void commit();

  TProbabilityBar* Bar;
  TStepNumberView* NumberView;
  bool IsSnare;

 private:
  std::uint8_t& probability() const;
  void showValue(int value);
};
