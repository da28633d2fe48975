#pragma once
// TMenuBar: the menu line at the top of the screen, always visible. An Alt key is looked up
// first as the hot letter of one of its menus and opens that menu; only when no menu has that
// letter is it matched against the key codes of the items (Alt-X ...), which then give their
// command. F10 (or cmMenu) activates the bar on its first menu; a click opens the menu under
// the mouse. A chosen command replaces the event that opened the menu, so it is handled in
// the same pass of the loop.

#include "tv/tmenuview.h"

class TMenuBar : public TMenuView {
 public:
  TMenuBar(const TRect& bounds, TMenu aMenu);

  void draw() override;
  void handleEvent(TEvent& event) override;
  TRect getItemRect(std::size_t index) override;

  TMenu ownMenu;

 protected:
  Outcome run() override;

 private:
  // Runs the bar from item `index`; turns the event into the chosen command or clears it.
  void activate(TEvent& event, std::size_t index, bool dropDown);
};
