/*
 * Runs a small text-mode application whose parts share one record and one state line. Keys, menu
 * items and status items end up as commands in handleEvent, which opens the dialog, a window or a
 * message box, or changes the tempo, and then redraws the state line. The dialog is filled from
 * record_, which lives as long as the application, so its contents carry over from one opening to
 * the next.
 */
#include "tdemoapp.h"

#include <algorithm>
#include <string>
#include <vector>

#include "text/cp437.h"
#include "tinfoview.h"
#include "tlinesviewer.h"
#include "tv/msgbox.h"
#include "tv/tbutton.h"
#include "tv/tcheckboxes.h"
#include "tv/tdesktop.h"
#include "tv/tdialog.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/tlistbox.h"
#include "tv/tmenubar.h"
#include "tv/tradiobuttons.h"
#include "tv/trangevalidator.h"
#include "tv/tscrollbar.h"
#include "tv/tstatictext.h"
#include "tv/tstatusline.h"

TDemoApp::TDemoApp() {
  // Has to come first, because the desktop is used below. Called from this constructor body,
  // virtual calls reach this class's overrides.
  initProgram();
  for (const char* n : {"Anna", "Bernd", "Carla", "Dieter", "Emil", "Frieda", "Gustav", "Hanna"}) {
    names_.insert(std::make_unique<std::string>(n));
  }
  // One entry for each control of runDialog that holds data, in the order they are inserted there:
  // name, tempo, check box bits (1 ticks "Laut"), radio button index (0 is "Rot"), then the list
  // with its selected index. The list entry points at names_, which must outlive it.
  record_ = {std::string("Anna"), std::string("80"), std::uint16_t{1}, std::uint16_t{0}, TListBoxData{&names_, 0}};
  info_ = deskTop->insert(std::make_unique<TInfoView>(TRect(2, 20, 78, 21)));
}

std::unique_ptr<TMenuBar> TDemoApp::initMenuBar(TRect r) {
  r.b.y = r.a.y + 1;
  // A hex escape swallows all hex digits after it, so a literal is split where the next letter is
  // one, as before "en" and "ber".
  return std::make_unique<TMenuBar>(
      r, TSubMenu("~D~atei", kbAltD) + TMenuItem("~D~ialog", cmDemoDialog, kbF2, hcNoContext, "F2") +
             TMenuItem("~F~enster", cmDemoWindow, kbF3, hcNoContext, "F3") +
             TMenuItem("~M~eldung", cmDemoMessage, kbF4, hcNoContext, "F4") + newLine() +
             TMenuItem("~E~nde", cmQuit, kbAltX, hcNoContext, "Alt-X") +
         TSubMenu("~F~enster", kbAltF) + TMenuItem("~N~ebeneinander", cmTile, kbNoKey) +
             TMenuItem("~U~ntereinander", cmCascade, kbNoKey) + TMenuItem("~S~chlie\xE1" "en", cmClose, kbAltF3, hcNoContext, "Alt-F3") +
         TSubMenu("~H~ilfe", kbAltH) + TMenuItem("\x9A" "ber", cmDemoAbout, kbF1, hcNoContext, "F1"));
}

std::unique_ptr<TStatusLine> TDemoApp::initStatusLine(TRect r) {
  r.a.y = r.b.y - 1;
  return std::make_unique<TStatusLine>(
      r, TStatusDef(0, 0xFFFF) + TStatusItem("~Alt-X~ Ende", kbAltX, cmQuit) + TStatusItem("~F2~ Dialog", kbF2, cmDemoDialog) +
             TStatusItem("~F3~ Fenster", kbF3, cmDemoWindow) + TStatusItem("~+~", kbGrayPlus, cmDemoFaster) +
             TStatusItem("~-~", kbGrayMinus, cmDemoSlower));
}

void TDemoApp::handleEvent(TEvent& event) {
  // The base class goes first, so only keys it leaves as key events are recorded below.
  TApplication::handleEvent(event);
  if (event.what == evKeyDown && info_) {
    info_->lastKey = event.keyDown.keyCode;
    info_->drawView();
  }
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmDemoDialog: runDialog(); break;
    case cmDemoWindow: openWindow(); break;
    case cmDemoMessage:
      messageBox("Eine Meldung\nmit zwei Zeilen.", mfInformation | mfOKButton);
      break;
    case cmDemoAbout:
      messageBox("\x03klopf-tvdemo\n\x03" "Fenster, Dialoge, Men\x81s", mfInformation | mfOKButton);
      break;
    case cmDemoFaster:
      info_->tempo = std::min(info_->tempo + 2, 220);
      break;
    case cmDemoSlower:
      info_->tempo = std::max(info_->tempo - 2, 20);
      break;
    default:
      // Foreign commands leave here uncleared.
      return;
  }
  info_->drawView();
  clearEvent(event);
}

void TDemoApp::runDialog() {
  auto d = std::make_unique<TDialog>(TRect(0, 0, 52, 16), "Demo-Dialog");
  d->options |= ofCentered;
  auto* name = d->insert(std::make_unique<TInputLine>(TRect(3, 3, 17, 4), 12));
  // A label takes a pointer to its control, so the control is inserted first; likewise the scroll
  // bar before the list.
  d->insert(std::make_unique<TLabel>(TRect(2, 2, 10, 3), "~N~ame", name));
  auto* tempo = d->insert(std::make_unique<TInputLine>(TRect(20, 3, 27, 4), 3, std::make_unique<TRangeValidator>(20, 220)));
  d->insert(std::make_unique<TLabel>(TRect(19, 2, 27, 3), "~T~empo", tempo));
  d->insert(std::make_unique<TCheckBoxes>(TRect(3, 6, 20, 8), std::vector<std::string>{"~L~aut", "~S~chnell"}));
  d->insert(std::make_unique<TRadioButtons>(TRect(3, 9, 20, 12),
                                            std::vector<std::string>{"~R~ot", "~G~r\x81n", "~B~lau"}));
  auto* bar = d->insert(std::make_unique<TScrollBar>(TRect(40, 3, 41, 11)));
  auto* list = d->insert(std::make_unique<TListBox>(TRect(30, 3, 40, 11), 1, bar));
  d->insert(std::make_unique<TLabel>(TRect(29, 2, 40, 3), "~P~ersonen", list));
  d->insert(std::make_unique<TStaticText>(TRect(22, 6, 29, 9), "Tab\nwech-\nselt"));
  d->insert(std::make_unique<TButton>(TRect(14, 13, 24, 15), "O~K~", cmOK, bfDefault));
  d->insert(std::make_unique<TButton>(TRect(26, 13, 38, 15), "Abbruch", cmCancel, bfNormal));
  name->select();
  // The dialog is given away here, so name, tempo, bar and list must not be used afterwards.
  const std::uint16_t result = executeDialog(std::move(d), &record_);
  info_->result = result == cmOK ? "OK" : "Abbruch";
  if (result == cmOK) {
    info_->name = std::get<std::string>(record_[0]);
    messageBox("Name: " + info_->name, mfInformation | mfOKButton);
  }
}

void TDemoApp::openWindow() {
  ++windows_;
  // Windows step two columns right and one row down, and the ninth starts again at the first
  // place. windows_ counts openings, not open windows, and the tenth gets number 0.
  const int step = (windows_ - 1) % 8;
  insertWindow(std::make_unique<TLinesWindow>(TRect(2 + 2 * step, 1 + step, 50 + 2 * step, 14 + step), windows_ % 10));
}
