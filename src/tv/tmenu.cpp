/*
 * Builds menu trees by value. Each operator+ takes the chain as its own copy, extends it and
 * returns it, so an expression read from left to right grows a single chain.
 */
#include "tv/tmenu.h"

#include <utility>

TMenuItem::TMenuItem(std::string_view aName, std::uint16_t aCommand, std::uint16_t aKeyCode, std::uint16_t aHelpCtx,
                     std::string_view aParam)
    : name(aName), command(aCommand), keyCode(aKeyCode), helpCtx(aHelpCtx), param(aParam) {}

TMenuItem::TMenuItem(std::string_view aName, std::uint16_t aKeyCode, std::vector<TMenuItem> aSubMenu,
                     std::uint16_t aHelpCtx)
    : name(aName), keyCode(aKeyCode), helpCtx(aHelpCtx), hasSubMenu(true), subMenu(std::move(aSubMenu)) {}

// The empty name is what makes isLine report a separator.
TMenuItem newLine() { return TMenuItem(); }

TSubMenu::TSubMenu(std::string_view name, std::uint16_t keyCode, std::uint16_t helpCtx) {
  menus.emplace_back(name, keyCode, std::vector<TMenuItem>{}, helpCtx);
}

TSubMenu operator+(TSubMenu chain, TMenuItem item) {
  // back() is valid because the constructor puts one submenu into each chain.
  chain.menus.back().subMenu.push_back(std::move(item));
  return chain;
}

TSubMenu operator+(TSubMenu chain, const TSubMenu& next) {
  // Appending makes next's last submenu the target of the items added afterwards.
  chain.menus.insert(chain.menus.end(), next.menus.begin(), next.menus.end());
  return chain;
}
