/*
 * Answers one command of a dialog by opening a text viewer window inside that dialog, as large as
 * the dialog itself.
 */
#include "app/thelpdialog.h"

#include <memory>

#include "app/ttextviewerwindow.h"
#include "tv/tprogram.h"

THelpDialog::THelpDialog(const TRect& bounds, std::string_view title, std::uint16_t helpCommand,
                         std::string_view helpFile)
    : TDialog(bounds, title), helpCommand_(helpCommand), helpFile_(helpFile) {}

void THelpDialog::handleEvent(TEvent& event) {
  TDialog::handleEvent(event);
  if (event.what == evCommand && event.message.command == helpCommand_) {
    // A viewer that fails the check is not inserted, yet the command still counts as handled.
    if (auto window = TProgram::application->validView(std::make_unique<TTextViewerWindow>(getExtent(), helpFile_))) {
      insert(std::move(window))->select();
    }
    clearEvent(event);
  }
}
