#pragma once
// TMenuBar: the menu line at the top of the screen, always visible. An Alt key is looked up
// first as the hot letter of one of its menus and opens that menu; only when no menu has that
// letter is it matched against the key codes of the items (Alt-X ...), which send their
// command. F10 opens the first menu; a click opens the menu under the mouse.

#include "tv/tmenuview.h"

class TMenuBar : public TMenuView {
 public:
  TMenuBar(const TRect& bounds, TMenu aMenu);

  void draw() override;
  TRect getItemRect(std::size_t index) override;

  TMenu ownMenu;
};
