#pragma once
// TMenuBox: a dropped-down menu in a single-line frame with a shadow, one line per item: the
// name with its hot letter, the key text on the right, separator lines as ├───┤, a submenu
// marked ►. Up/Down/Home/End move, Enter or the hot letter chooses, Esc closes the box, Left
// and Right go to the neighbouring menus of the bar.

#include "tv/tmenuview.h"

class TMenuBox : public TMenuView {
 public:
  TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* parentMenu);

  void draw() override;
  TRect getItemRect(std::size_t index) override;

  // The bounds a box for the menu needs when its top-left corner is at `origin`, kept inside
  // `limits`.
  static TRect boundsFor(const TMenu& menu, TPoint origin, const TRect& limits);

 protected:
  Outcome run() override;
};
