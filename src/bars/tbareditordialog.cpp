/*
 * Edits BarDefinition directly through a window of up to ten rows, so there is no working copy to
 * undo. Each row hangs on its step number view, which holds the step the row shows and announces
 * changes with cmGridRefresh. Keys and most buttons become broadcasts: the rows react to them
 * first, then the dialog changes the bar and has the rows reload. CursorStep, set by the row
 * controls, tells where deleting and inserting take place.
 */
#include "bars/tbareditordialog.h"

#include <algorithm>
#include <memory>
#include <string>

#include "bars/bar_editor_broadcasts.h"
#include "bars/hihat_dialog.h"
#include "bars/thihatbox.h"
#include "bars/tprobabilitybar.h"
#include "bars/tprobabilityinput.h"
#include "bars/tstepnumberview.h"
#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "dos/bios_keyboard.h"
#include "text/cp437.h"
#include "playback/practice_steps.h"
#include "playback/tbar_player.h"
#include "tv/msgbox.h"
#include "tv/tbutton.h"
#include "tv/tstatictext.h"

namespace {

constexpr int kRows = 10;
constexpr int kPageSteps = 4;
constexpr std::size_t kMaxTitleLength = 60;

std::string EditorTitle() {
  std::string title = std::string("Editieren von Takt ") + BarDefinition.BarNumber;
  if (title.size() > kMaxTitleLength) title.resize(kMaxTitleLength);
  return title;
}

struct EditorButton {
  TRect bounds;
  std::string_view text;
  std::uint16_t command;
  std::uint16_t flags;
};

}  // namespace

TBarEditorDialog::TBarEditorDialog(TBarPlayer& player)
    : TDialog(TRect(0, 0, 76, 19), EditorTitle()), player_(player) {
  options |= ofCentered;
  insert(std::make_unique<TStaticText>(TRect(2, 2, 6, 3), "BEAT"));
  insert(std::make_unique<TStaticText>(TRect(7, 2, 11, 3), "BASS"));
  insert(std::make_unique<TStaticText>(TRect(28, 2, 33, 3), "SNARE"));
  insert(std::make_unique<TStaticText>(TRect(52, 2, 57, 3), "BASS"));
  insert(std::make_unique<TStaticText>(TRect(59, 2, 64, 3), "SNARE"));
  insert(std::make_unique<TStaticText>(TRect(66, 2, 71, 3), "HIHAT"));
  // A bar shorter than ten steps gets only as many rows as it has steps: LastStep 5 gives six.
  for (int row = 1; row <= kRows && BarDefinition.LastStep >= row - 1; ++row) insertRow(row);
  insertButtons();
}

// Row r shows step r - 1 at first and can scroll until the last row shows the bar's last step.
void TBarEditorDialog::insertRow(int row) {
  const int y = row + 2;
  const int step = row - 1;
  // With LastStep 15 the span is 6: row 1 runs from 0 to 6 and row 10 from 9 to 15. The span is
  // the same for every row, so all stop together and the steps shown stay consecutive.
  const int maxStep = step + std::max(0, BarDefinition.LastStep - (kRows - 1));
  // The number view comes first because the other controls keep a pointer to it; likewise the
  // sliders precede the fields linked to them.
  auto* number = insert(std::make_unique<TStepNumberView>(TRect(2, y, 6, y + 1), static_cast<std::uint8_t>(step),
                                                          static_cast<std::uint8_t>(maxStep)));
  auto* bass = insert(std::make_unique<TProbabilityBar>(TRect(7, y, 28, y + 1), BarDefinition.BassProbability[step], number));
  auto* snare =
      insert(std::make_unique<TProbabilityBar>(TRect(29, y, 50, y + 1), BarDefinition.SnareProbability[step], number));
  insert(std::make_unique<TProbabilityInput>(TRect(52, y, 57, y + 1), bass, number, false));
  insert(std::make_unique<TProbabilityInput>(TRect(59, y, 64, y + 1), snare, number, true));
  insert(std::make_unique<THiHatBox>(TRect(66, y, 71, y + 1), number));
}

void TBarEditorDialog::insertButtons() {
  // The bfBroadcast buttons reach handleEvent as broadcasts and leave the dialog open; the other
  // two send the commands that end it.
  const EditorButton buttons[] = {
      {TRect(3, 14, 14, 16), "~S~ichern", cmOK, bfDefault},
      {TRect(15, 14, 26, 16), "~A~bbruch", cmCancel, bfNormal},
      {TRect(27, 14, 38, 16), "\x18", cmGridUp, bfBroadcast},
      {TRect(39, 14, 50, 16), "\x19", cmGridDown, bfBroadcast},
      {TRect(51, 14, 62, 16), "~L~öschen"_cp437, cmDeleteStep, bfBroadcast},
      {TRect(63, 14, 74, 16), "~E~infügen"_cp437, cmInsertStep, bfBroadcast},
      {TRect(51, 16, 62, 18), "S~t~art", cmTryBar, bfBroadcast},
      {TRect(63, 16, 74, 18), "~H~H", cmHiHatPattern, bfBroadcast},
  };
  for (const EditorButton& b : buttons) insert(std::make_unique<TButton>(b.bounds, b.text, b.command, b.flags));
}

void TBarEditorDialog::focusFirstControl() {
  TView* first = firstThat([](TView& view) { return (view.options & ofSelectable) != 0; });
  if (first != nullptr) first->select();
}

void TBarEditorDialog::handleEvent(TEvent& event) {
  // "~S~ichern" by Enter or its hot key leaves the focus where it is: the entry being typed
  // is kept all the same.
  if (event.what == evCommand && event.message.command == cmOK) commitFocusedEntry();
  if (event.what == evBroadcast) {
    switch (event.message.command) {
      case cmGridUp:
      case cmGridDown:
        // The entry being typed belongs to the step its row shows before the rows move.
        commitFocusedEntry();
        break;
      case cmInsertStep:
        if (BarDefinition.LastStep >= kMaxSteps - 1) {
          // Refused before the rows raise their limits.
          messageBox("Ein Takt kann aus höchstens 128\nSchlägen bestehen !"_cp437, mfInformation | mfOKButton);
          clearEvent(event);
          return;
        }
        break;
      default:
        break;
    }
  }
  // The rows act before the code below: on cmInsertStep they have raised their limits by the time
  // insertStep lengthens the bar. A key the focused control has used up no longer arrives as
  // evKeyDown.
  TDialog::handleEvent(event);
  switch (event.what) {
    case evKeyDown:
      switch (event.keyDown.keyCode) {
        case kbUp: scroll(cmGridUp, 1); break;
        case kbDown: scroll(cmGridDown, 1); break;
        case kbPgUp: scroll(cmGridUp, kPageSteps); break;
        case kbPgDn: scroll(cmGridDown, kPageSteps); break;
        default: return;
      }
      clearEvent(event);
      break;
    case evBroadcast:
      switch (event.message.command) {
        case cmDeleteStep: deleteStep(); break;
        case cmInsertStep: insertStep(); break;
        case cmHiHatPattern:
          RunHiHatDialog();
          // The hi-hat dialog changes only BarDefinition; this makes the boxes show the new marks.
          message(this, evBroadcast, cmGridRefresh, this);
          break;
        case cmTryBar: tryBar(); break;
        default: return;
      }
      clearEvent(event);
      break;
    default:
      break;
  }
}

void TBarEditorDialog::scroll(std::uint16_t command, int steps) {
  // Each pass goes through handleEvent again, so a typed entry is committed before its row moves.
  // Rows stop at their own limits: PgUp with row 1 on step 2 moves two steps, and the other two
  // broadcasts do nothing.
  for (int i = 0; i < steps; ++i) message(this, evBroadcast, command, this);
}

void TBarEditorDialog::commitFocusedEntry() {
  if (auto* input = dynamic_cast<TProbabilityInput*>(current)) input->commit();
}

void TBarEditorDialog::deleteStep() {
  BarRecord& bar = BarDefinition;
  // LastStep counts from 0, so 9 already means ten steps and is refused.
  if (bar.LastStep <= kRows - 1) {
    messageBox("Ein Takt muß aus mindestens 10\nSchlägen bestehen !"_cp437, mfInformation | mfOKButton);
    return;
  }
  --bar.LastStep;
  // LastStep is lowered first, so i + 1 ends on the old last step. With LastStep 12 and the cursor
  // on 5, steps 6 to 12 move to 5 to 11. With the cursor on 12 nothing moves; the step just falls
  // outside the bar.
  for (int i = std::max<int>(CursorStep, 0); i <= bar.LastStep; ++i) {
    bar.HiHatMarks[i] = bar.HiHatMarks[i + 1];
    bar.BassProbability[i] = bar.BassProbability[i + 1];
    bar.SnareProbability[i] = bar.SnareProbability[i + 1];
  }
  // The refresh must come first: cmStepRemoved can trigger a cmGridUp, which commits the focused
  // number field, and without reloading, that field would store its old text over a shifted step.
  message(this, evBroadcast, cmGridRefresh, this);
  message(this, evBroadcast, cmStepRemoved, this);
}

// Relies on handleEvent having refused a full bar; there is no bounds check here.
void TBarEditorDialog::insertStep() {
  BarRecord& bar = BarDefinition;
  ++bar.LastStep;
  const int at = std::clamp<int>(CursorStep, 0, bar.LastStep);
  // Runs downwards so that each step is copied before it is overwritten. With LastStep 9 and the
  // cursor on 4, steps 4 to 9 move to 5 to 10 and step 4 becomes the new one.
  for (int i = bar.LastStep; i > at; --i) {
    bar.HiHatMarks[i] = bar.HiHatMarks[i - 1];
    bar.BassProbability[i] = bar.BassProbability[i - 1];
    bar.SnareProbability[i] = bar.SnareProbability[i - 1];
  }
  bar.HiHatMarks[at] = 'X';
  bar.BassProbability[at] = 0;
  bar.SnareProbability[at] = 0;
  message(this, evBroadcast, cmGridRefresh, this);
}

// Plays from a fresh roll of the edited bar, a practice run of its own; the key that ends it
// stays in the keyboard buffer and then acts on the editor.
void TBarEditorDialog::tryBar() {
  PlaybackState.CurrentStep = 0;
  PlaybackState.RepeatCounter = 0;
  // A key already waiting ends the run before its first step.
  BeginPracticeRun(PracticeRunKind::Bar);
  while (!dos::KeyWaiting()) PlayNextStep(player_);
  PlaybackState.CurrentStep = 0;
  PlaybackState.RepeatCounter = 0;
}
