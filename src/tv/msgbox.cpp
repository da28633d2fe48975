#include "tv/msgbox.h"

#include <array>
#include <memory>
#include <string_view>

#include "host/cp437.h"
#include "tv/tbutton.h"
#include "tv/tdesktop.h"
#include "tv/tdialog.h"
#include "tv/tprogram.h"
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

}  // namespace

std::uint16_t messageBoxRect(const TRect& bounds, std::string_view text, std::uint16_t options) {
  TProgram* app = TProgram::application;
  if (app == nullptr) return cmCancel;
  auto dialog = std::make_unique<TDialog>(bounds, kTitles[options & 0x3]);
  dialog->insert(std::make_unique<TStaticText>(TRect(3, 2, dialog->size.x - 2, dialog->size.y - 3), text));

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

std::uint16_t messageBox(std::string_view text, std::uint16_t options) {
  TRect r(0, 0, 40, 9);
  if (TDeskTop* desk = TProgram::deskTop) {
    r.move(desk->origin.x + (desk->size.x - r.b.x) / 2, desk->origin.y + (desk->size.y - r.b.y) / 2);
  } else if (TProgram* app = TProgram::application) {
    r.move((app->size.x - r.b.x) / 2, (app->size.y - r.b.y) / 2);
  }
  return messageBoxRect(r, text, options);
}
