#pragma once
// TProbabilityBar: the slider of one drum's probability (0..99) in a bar editor row. It lights
// up while it has the focus, makes its row's step the cursor step when it gains or loses the
// focus, and while its indicator is dragged with the mouse it changes its value at every move,
// so the row's number field follows at once.

#include <array>

#include "tv/tscrollbar.h"

class TStepNumberView;

class TProbabilityBar : public TScrollBar {
 public:
  TProbabilityBar(const TRect& bounds, int value, TStepNumberView* numberView);

  TPalette getPalette() const override;
  void setState(std::uint16_t aState, bool enable) override;
  void handleEvent(TEvent& event) override;

  virtual void ToggleHighlight();

  bool Highlighted = false;
  std::array<char, 3> Palette;  // page, arrows, indicator: indexes into the dialog's palette
  TStepNumberView* NumberView;

 private:
  void dragIndicator(TEvent& event);
};
