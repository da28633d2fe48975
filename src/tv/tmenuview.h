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

// The colours of menus and the status line (cpMenuView): each pair is the attribute of the text
// and, in the high byte, of its ~hot~ letter.
struct TMenuColors {
  explicit TMenuColors(const TView& view);
  std::uint16_t pick(bool highlighted, bool enabled) const {
    return highlighted ? (enabled ? selected : selectedDisabled) : (enabled ? normal : disabled);
  }
  std::uint16_t normal, disabled, selected, selectedDisabled;
};

class TMenuView : public TView {
 public:
  TMenuView(const TRect& bounds, TMenu* menu, TMenuView* parentMenu);

  // The item whose ~hot~ letter is `c` (case-insensitive), or nullptr.
  TMenuItem* findItem(char c);
  // The enabled command item anywhere below this menu whose key code is keyCode, or nullptr.
  TMenuItem* hotKey(std::uint16_t keyCode);
  // Where item `index` lies in this view.
  virtual TRect getItemRect(std::size_t index) = 0;
  // Disabled items (or items whose command is disabled) are greyed and cannot be chosen.
  static bool itemEnabled(const TMenuItem& item);

  // Runs the menu modally: the command chosen, or 0 when it was left without a choice.
  std::uint16_t execute() override;
  std::uint16_t getHelpCtx() override;
  TPalette getPalette() const override;
  // Leaves the running menu (and its open boxes) without a choice.
  void endModal(std::uint16_t command) override;

  TMenu* menu;
  TMenuView* parentMenu;
  std::size_t current = 0;  // the highlighted item
  bool active = false;      // the highlight shows while the menu runs

 protected:
  struct Outcome {
    enum class Kind { chosen, cancel, left, right, close, mouseElsewhere };
    Kind kind = Kind::cancel;
    std::uint16_t command = 0;
    TEvent event;  // for mouseElsewhere: the click outside this menu
  };
  // The menu loop of this view; a bar drops its current menu down at once when openOnStart.
  virtual Outcome run() = 0;
  // Drops down the submenu of item `index` below or beside it and runs it.
  Outcome runSubMenu(std::size_t index);
  int itemAt(TPoint where);  // the item under a screen cell, or -1
  void moveHighlight(int step);
  // Whether the menu tree this view belongs to was told to end.
  bool ended() const;
  bool openOnStart = false;

 private:
  bool endRequested_ = false;
};
