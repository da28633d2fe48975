/*
 * Lets the user choose a bar and the playback settings in one dialog and takes them over on OK.
 * RunPlaybackDialog fills OptionsRecord from BarDefinition and PlaybackSettings, hands it to
 * executeDialog and reads the same record back. The record goes by position: the enum, the order
 * in which the controls are inserted and the type stored in each slot have to agree. A bar number
 * that the file lacks leads to a question whose answer decides whether the number is kept; the
 * other settings are taken either way.
 */
#include "app/playback_dialog.h"

#include <memory>
#include <string>

#include "app/commands.h"
#include "app/lesson_rule.h"
#include "app/tbarnumberinput.h"
#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "text/cp437.h"
#include "tv/integer_text.h"
#include "tv/msgbox.h"
#include "tv/tbutton.h"
#include "tv/tcheckboxes.h"
#include "tv/tdialog.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/tlistbox.h"
#include "tv/tprogram.h"
#include "tv/trangevalidator.h"
#include "tv/tscrollbar.h"

TDataRecord OptionsRecord;

namespace {

// The fields of OptionsRecord, in the controls' insertion order.
enum OptionsField { kBar, kTempo, kRepetitions, kDb, kCountIn, kSimultaneous, kBarList, kHumanError, kFieldCount };

// A tempo of 0 cannot be played, so the field starts at 1.

std::unique_ptr<TDialog> makeOptionsDialog(bool titleOptions) {
  auto dialog = std::make_unique<TDialog>(TRect(20, 5, 70, 17), titleOptions ? "Optionen" : "Takt laden");
  // Buttons, labels and the scroll bar have no slot in OptionsField, so they may stand between the
  // controls that do. A new control with data needs an enumerator at the same place in the order.
  dialog->insert(std::make_unique<TButton>(TRect(19, 9, 29, 11), "~O~K", cmOK, bfDefault));
  dialog->insert(std::make_unique<TButton>(TRect(33, 9, 43, 11), "~A~bbruch", cmCancel, bfNormal));
  auto* bar = dialog->insert(std::make_unique<TBarNumberInput>(TRect(2, 2, 7, 3), 3));
  dialog->insert(std::make_unique<TLabel>(TRect(1, 1, 6, 2), "Takt", bar));
  auto* tempo = dialog->insert(std::make_unique<TInputLine>(
      TRect(12, 2, 18, 3), 4, std::make_unique<TRangeValidator>(static_cast<std::int32_t>(kLowestEnteredTempo), static_cast<std::int32_t>(kMaxTempo))));
  dialog->insert(std::make_unique<TLabel>(TRect(12, 1, 18, 2), "Tempo", tempo));
  auto* repetitions =
      dialog->insert(std::make_unique<TInputLine>(TRect(22, 2, 26, 3), 1, std::make_unique<TRangeValidator>(1, 8)));
  dialog->insert(std::make_unique<TLabel>(TRect(21, 1, 25, 2), "Wdh.", repetitions));
  // Three clusters of one box each rather than one cluster of three: each setting then has a word
  // of its own in the record, 1 when ticked, as ticked() reads it.
  dialog->insert(std::make_unique<TCheckBoxes>(TRect(30, 3, 47, 4), std::vector<std::string>{"~D~B on"}));
  dialog->insert(std::make_unique<TCheckBoxes>(TRect(30, 4, 47, 5), std::vector<std::string>{std::string("~A~nzählen"_cp437)}));
  dialog->insert(std::make_unique<TCheckBoxes>(TRect(30, 5, 47, 6), std::vector<std::string>{"~G~leichzeitig"}));
  auto* scrollBar = dialog->insert(std::make_unique<TScrollBar>(TRect(7, 3, 8, 9)));
  dialog->insert(std::make_unique<TListBox>(TRect(2, 3, 7, 9), 1, scrollBar));
  auto* humanError =
      dialog->insert(std::make_unique<TInputLine>(TRect(12, 5, 16, 6), 2, std::make_unique<TRangeValidator>(0, 20)));
  dialog->insert(std::make_unique<TLabel>(TRect(11, 4, 24, 5), "Human Error", humanError));
  dialog->selectNext(false);
  return dialog;
}

std::uint16_t boxWord(bool ticked) { return ticked ? 1 : 0; }

void fillOptionsRecord() {
  OptionsRecord.resize(kFieldCount);
  OptionsRecord[kBar] = BarDefinition.BarNumber.substr(0, kBarNumberLength);
  // The field takes whole numbers, so a fraction is dropped: 92.5 would be shown as 92.
  OptionsRecord[kTempo] = std::to_string(static_cast<long>(PlaybackSettings.Tempo));
  OptionsRecord[kRepetitions] = std::to_string(PlaybackSettings.Repetitions);
  OptionsRecord[kDb] = boxWord(PlaybackSettings.DbOn);
  OptionsRecord[kCountIn] = boxWord(PlaybackSettings.CountIn);
  OptionsRecord[kSimultaneous] = boxWord(PlaybackSettings.Simultaneous);
  // The list box gets a bare pointer; the bar list stays owned by BarIndex.
  OptionsRecord[kBarList] = TListBoxData{BarIndex.get(), 0};
  OptionsRecord[kHumanError] = std::to_string(PlaybackSettings.HumanError);
}

// std::get throws when the slot holds another type, so a field must be read as the type that
// fillOptionsRecord gave it.
const std::string& text(OptionsField field) { return std::get<std::string>(OptionsRecord[field]); }
bool ticked(OptionsField field) { return std::get<std::uint16_t>(OptionsRecord[field]) == 1; }

// The validators have admitted the text; 0 only if one did not.
std::int32_t number(OptionsField field) {
  std::int32_t value = 0;
  StrToLong(text(field), value);
  return value;
}

// Without a bar list no number counts as listed, and whatever was typed leads to the question
// about a new bar.
bool listed(const std::string& number) {
  int index = 0;
  return BarIndex != nullptr && BarIndex->search(number, index);
}

// "~J~a" to making a bar under a number the file does not have. A lesson file takes no new
// bar: its refusal counts as "~N~ein".
bool wantsNewBar() {
  return messageBox("Takt nicht vorhanden, neuen Takt erstellen ?", mfConfirmation | mfYesButton | mfNoButton) ==
             cmYes &&
         !RefusedByLessonRule(cmNewBar);
}

}  // namespace

PlaybackDialogResult RunPlaybackDialog(bool titleOptions) {
  fillOptionsRecord();
  // Only the record has been written up to here, so a cancel can return at once; the next opening
  // fills the record afresh.
  if (TProgram::application->executeDialog(makeOptionsDialog(titleOptions), &OptionsRecord) == cmCancel) {
    return PlaybackDialogResult::Done;
  }
  PlaybackDialogResult result = PlaybackDialogResult::Done;
  const std::string entered = text(kBar);
  if (listed(entered)) {
    BarDefinition.BarNumber = entered;
  } else if (wantsNewBar()) {
    // The number becomes current before its bar exists; EditNewNumber tells the caller that the
    // bar still has to be made.
    BarDefinition.BarNumber = entered;
    result = PlaybackDialogResult::EditNewNumber;
  } else {
    // The typed number is dropped and the record goes back to the bar that is still current.
    OptionsRecord[kBar] = BarDefinition.BarNumber;
  }
  PlaybackSettings.Tempo = number(kTempo);
  PlaybackSettings.Repetitions = static_cast<std::int16_t>(number(kRepetitions));
  PlaybackSettings.DbOn = ticked(kDb);
  PlaybackSettings.CountIn = ticked(kCountIn);
  PlaybackSettings.Simultaneous = ticked(kSimultaneous);
  PlaybackSettings.HumanError = static_cast<std::int16_t>(number(kHumanError));
  return result;
}
