#pragma once
// The menu tree the menu bar and its boxes show. TMenuItem is a command item (name, command,
// key code, help context, key text shown on the right), a submenu (name, its key, the items),
// or a separator line (newLine()). The classic building form adds items to submenus and
// submenus to each other:
//
//   TSubMenu("~T~akt", kbAltT) +
//       TMenuItem("Takt neu", cmNewBar, kbF3, hcNoContext, "F3") +
//       TMenuItem("St~a~rt", cmStart, kbF2, hcNoContext, "F2") +
//   TSubMenu("~H~ilfe", kbAltH) +
//       TMenuItem("Allgemein", cmHelpGeneral, kbF1, hcNoContext, "F1")
//
// An item is added to the last submenu of the chain. Texts are CP437; "~x~" marks the hot
// letter, shown highlighted and typed (without Alt inside an open menu) to choose the item.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tv/commands.h"

class TMenuItem {
 public:
  // A command item.
  TMenuItem(std::string_view name, std::uint16_t command, std::uint16_t keyCode,
            std::uint16_t helpCtx = hcNoContext, std::string_view param = {});
  // A submenu.
  TMenuItem(std::string_view name, std::uint16_t keyCode, std::vector<TMenuItem> subMenu,
            std::uint16_t helpCtx = hcNoContext);

  bool isLine() const { return name.empty(); }
  bool isSubMenu() const { return hasSubMenu; }

  std::string name;
  std::uint16_t command = 0;
  std::uint16_t keyCode = 0;
  std::uint16_t helpCtx = hcNoContext;
  std::string param;  // the key text, e.g. "Alt-X"
  bool disabled = false;  // also greyed when its command is disabled
  bool hasSubMenu = false;
  std::vector<TMenuItem> subMenu;

 private:
  friend TMenuItem newLine();
  TMenuItem() = default;
};

// A separator line between items.
TMenuItem newLine();

// A menu: its items top to bottom (or left to right on the bar), and the one highlighted first.
struct TMenu {
  std::vector<TMenuItem> items;
  std::size_t defaultIndex = 0;
};

// The building form above: a chain of submenus, each with its items.
class TSubMenu {
 public:
  TSubMenu(std::string_view name, std::uint16_t keyCode, std::uint16_t helpCtx = hcNoContext);

  TMenu menu() const { return TMenu{menus, 0}; }
  operator TMenu() const { return menu(); }

  std::vector<TMenuItem> menus;  // the submenu items of the chain, left to right
};

TSubMenu operator+(TSubMenu chain, TMenuItem item);
TSubMenu operator+(TSubMenu chain, const TSubMenu& next);
