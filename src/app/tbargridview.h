#pragma once
// The bar grid on the desktop: a count guide chosen by the bar number's last character, then
// the hi-hat marks of the bar and the snare and bass rows the bar player rolled, 32 steps wide.

#include "tv/tview.h"

class TBarPlayer;

class TBarGridView : public TView {
 public:
  TBarGridView(const TRect& bounds, const TBarPlayer& player);
  ~TBarGridView() override;
  void draw() override;

 private:
  const TBarPlayer& player_;
};
