#pragma once
// TMenuView: what the menu bar and the menu boxes share: a menu to show, the highlighted item,
// finding items by hot letter and by key, and the modal menu loop (execute) that returns the
// command chosen, or 0 when the menu was left without a choice. Colours (cpMenuView): normal,
// disabled, shortcut, selected, selected disabled, selected shortcut.

#include <cstdint>
#include <memory>

#include "tv/tmenu.h"
#include "tv/tview.h"

class TMenuBox;

class TMenuView : public TView {
 public:
  TMenuView(const TRect& bounds, TMenu* menu, TMenuView* parentMenu);

  // The item whose ~hot~ letter is `c` (case-insensitive), or nullptr.
  TMenuItem* findItem(char c);
  // The command item anywhere below this menu whose key code is keyCode and that is enabled.
  TMenuItem* hotKey(std::uint16_t keyCode);
  // Where an item's box opens, and where the item lies (in this view).
  virtual TRect getItemRect(std::size_t index) = 0;
  bool itemEnabled(const TMenuItem& item) const;

  std::uint16_t execute() override;
  std::uint16_t getHelpCtx() override;
  TPalette getPalette() const override;
  void handleEvent(TEvent& event) override;

  TMenu* menu;
  TMenuView* parentMenu;
  std::size_t current = 0;  // the highlighted item
  bool horizontal = false;  // the bar

 protected:
  // The box for a submenu item of this menu.
  std::unique_ptr<TMenuBox> newSubView(const TRect& bounds, TMenu* subMenu);
  int itemAt(TPoint where);  // the item under a screen cell, or -1

 private:
  enum class Action { none, choose, leave, close, nextMenu, prevMenu };
  void moveHighlight(int step);
};
