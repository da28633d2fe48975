#pragma once
// TStepNumberView: the step number at the head of a bar editor row. It holds which step the
// row shows (Step) and how far the row can scroll (MinStep..MaxStep); the rows' controls read
// their step from it. It moves on cmGridUp and cmGridDown and asks the rows to reload.

#include <cstdint>

#include "tv/tstatictext.h"

class TStepNumberView : public TStaticText {
 public:
  TStepNumberView(const TRect& bounds, std::uint8_t step, std::uint8_t maxStep);

  void handleEvent(TEvent& event) override;

  std::uint8_t Step;
  std::uint8_t MaxStep;
  std::uint8_t MinStep;

 private:
  void showStep(std::uint8_t step);
};
