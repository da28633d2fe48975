#include "tv/msgbox.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "text/cp437.h"
#include "tv/tbutton.h"
#include "tv/tdesktop.h"
#include "tv/tdialog.h"
#include "tv/tprogram.h"
#include "tv/tpoint.h"
#include "tv/tstatictext.h"

namespace {

constexpr std::array<std::string_view, 4> kTitles = {
    "Warnung"_cp437, "Fehler"_cp437, "Information"_cp437, "Bestätigung"_cp437};

struct ButtonKind {
  std::uint16_t flag;
  std::string_view title;
  std::uint16_t command;
};
constexpr std::array<ButtonKind, 4> kButtons = {{
    {mfYesButton, "~J~a"_cp437, cmYes},
    {mfNoButton, "~N~ein"_cp437, cmNo},
    {mfOKButton, "O~K~"_cp437, cmOK},
    {mfCancelButton, "Abbruch"_cp437, cmCancel},
}};

constexpr int kButtonWidth = 10;
constexpr int kButtonGap = 2;
constexpr int kBoxWidth = 40, kBoxHeight = 9;
// The text stands from column 3 to two before the right edge, from row 2 to above the buttons.
constexpr int kTextLeft = 3, kTextTop = 2;
constexpr int kTextMarginX = kTextLeft + 2, kTextMarginY = kTextTop + 3;

}  // namespace

std::uint16_t messageBoxRect(const TRect& bounds, std::string_view text, std::uint16_t options) {
  TProgram* app = TProgram::application;
  if (app == nullptr) return cmCancel;
  auto dialog = std::make_unique<TDialog>(bounds, kTitles[options & 0x3]);
  dialog->insert(std::make_unique<TStaticText>(TRect(kTextLeft, kTextTop, dialog->size.x - 2, dialog->size.y - 3), text));

  int count = 0;
  for (const auto& kind : kButtons) count += (options & kind.flag) ? 1 : 0;
  const int total = count * kButtonWidth + (count > 0 ? (count - 1) * kButtonGap : 0);
  int x = (dialog->size.x - total) / 2;
  const int y = dialog->size.y - 3;
  bool first = true;
  for (const auto& kind : kButtons) {
    if (!(options & kind.flag)) continue;
    dialog->insert(std::make_unique<TButton>(TRect(x, y, x + kButtonWidth, y + 2), kind.title, kind.command,
                                             first ? bfDefault : bfNormal));
    x += kButtonWidth + kButtonGap;
    first = false;
  }
  // The focus goes round from the last button inserted to the first.
  dialog->selectNext(false);
  return app->execView(dialog.get());
}

namespace {

// The box's size: 40 x 9 as long as the text fits in its four lines; a longer text makes it
// taller and then wider, up to the whole `room`, so that every line of it shows.
TPoint boxSize(std::string_view text, TPoint room) {
  TPoint size{kBoxWidth, kBoxHeight};
  const int tallest = std::max(room.y, kBoxHeight);
  const int widest = std::max(room.x, kBoxWidth);
  for (;;) {
    const int lines = staticTextLineCount(text, size.x - kTextMarginX);
    size.y = std::clamp(lines + kTextMarginY, kBoxHeight, tallest);
    if (lines + kTextMarginY <= tallest || size.x >= widest) return size;
    size.x = std::min(size.x + 2, widest);
  }
}

}  // namespace

std::uint16_t messageBox(std::string_view text, std::uint16_t options) {
  TPoint origin{0, 0}, room{kBoxWidth, kBoxHeight};
  if (TDeskTop* desk = TProgram::deskTop) {
    origin = desk->origin;
    room = desk->size;
  } else if (TProgram* app = TProgram::application) {
    room = app->size;
  }
  const TPoint size = boxSize(text, room);
  TRect r(0, 0, size.x, size.y);
  r.move(origin.x + (room.x - size.x) / 2, origin.y + (room.y - size.y) / 2);
  return messageBoxRect(r, text, options);
}
