#pragma once
// TStatusLine: the bottom line of the screen. It shows the items of the definition whose help
// context range holds the current help context, each " ~Key~ Text " with the key part
// highlighted (items without text are keys only), then the hint for the context. A key of an
// item, or a click on an item, sends its command (when enabled). It sees every key before the
// desktop does while no dialog is running modally over the desktop.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tv/tview.h"

struct TStatusItem {
  TStatusItem(std::string_view text, std::uint16_t keyCode, std::uint16_t command)
      : text(text), keyCode(keyCode), command(command) {}
  std::string text;
  std::uint16_t keyCode;
  std::uint16_t command;
};

struct TStatusDef {
  TStatusDef(std::uint16_t min, std::uint16_t max) : min(min), max(max) {}
  std::uint16_t min, max;  // help context range
  std::vector<TStatusItem> items;
};

// TStatusDef(0, 0xFFFF) + TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) + ...
TStatusDef operator+(TStatusDef def, TStatusItem item);

class TStatusLine : public TView {
 public:
  TStatusLine(const TRect& bounds, std::vector<TStatusDef> defs);
  TStatusLine(const TRect& bounds, TStatusDef def);

  virtual std::string hint(std::uint16_t aHelpCtx);  // empty
  void update();  // follows the help context of the focused view

  void draw() override;
  void handleEvent(TEvent& event) override;
  TPalette getPalette() const override;

  std::vector<TStatusDef> defs;

 private:
  const TStatusDef* findDef() const;
  const TStatusItem* itemAt(TPoint local) const;
  void drawSelect(const TStatusItem* selected);

  std::uint16_t shownCtx_ = 0xFFFF;
};
