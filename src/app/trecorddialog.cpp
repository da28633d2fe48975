/*
 * Opens the recording help inside the dialog itself, for the command that the application answers
 * with the general help.
 */
#include "app/trecorddialog.h"

#include <memory>

#include "app/commands.h"
#include "app/ttextviewerwindow.h"
#include "tv/tprogram.h"

namespace {

constexpr std::string_view kRecordHelpFile = "AUFN.HLP";

}  // namespace

void TRecordDialog::handleEvent(TEvent& event) {
  TDialog::handleEvent(event);
  if (event.what == evCommand && event.message.command == cmHelpGeneral) {
    // validView gives null for a window that could not be set up, and then nothing is inserted.
    if (auto window = TProgram::application->validView(std::make_unique<TTextViewerWindow>(getExtent(), kRecordHelpFile))) {
      insert(std::move(window))->select();
    }
    clearEvent(event);
  }
}
