/*
 * Turns keys into dialog commands and commands into the end of a modal run. A key is handled by
 * the window first; what is left of Esc or Enter is rewritten as a new event and sent through
 * handleEvent() again.
 */
#include "tv/tdialog.h"

TDialog::TDialog(const TRect& bounds, std::string_view aTitle) : TWindow(bounds, aTitle, wnNoNumber) {
  growMode = 0;
  flags = wfMove | wfClose;
  palette = dpGrayDialog;
}

void TDialog::handleEvent(TEvent& event) {
  TWindow::handleEvent(event);
  switch (event.what) {
    case evKeyDown:
      // Esc cancels; Enter lets the default button press itself. Both act at once, in the
      // pass that read the key.
      if (event.keyDown.keyCode == kbEsc) {
        // The nested call is virtual, so a subclass sees cmCancel as it would from a button. It
        // arrives as evCommand and so cannot come back to this case.
        event = commandEvent(cmCancel);
        handleEvent(event);
        clearEvent(event);
      } else if (event.keyDown.keyCode == kbEnter) {
        event = broadcastEvent(cmDefault);
        handleEvent(event);
        clearEvent(event);
      }
      break;
    case evCommand:
      switch (event.message.command) {
        case cmOK:
        case cmCancel:
        case cmYes:
        case cmNo:
          // Outside a modal run the command stays in the event for others to handle.
          if (state & sfModal) {
            endModal(event.message.command);
            clearEvent(event);
          }
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

TPalette TDialog::getPalette() const {
  switch (palette) {
    case dpBlueDialog: return TPalette(cpBlueDialog);
    case dpCyanDialog: return TPalette(cpCyanDialog);
    default: return TPalette(cpGrayDialog);
  }
}

bool TDialog::valid(std::uint16_t command) { return command == cmCancel || TGroup::valid(command); }
