/*
 * Shows the practice settings in a dialog and keeps them after OK. The table kPracticeSettings
 * drives both directions: RecordOf turns the settings into a record, executeDialog edits it, and
 * TakeRecord puts it back through the same table. Nothing names the slots, so the data controls in
 * MakePracticeDialog must be inserted in the table's order, with a check box where the table has a
 * flag and an input line where it has a number.
 */
#include "app/practice_dialog.h"

#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/thelpdialog.h"
#include "common/practice_settings.h"
#include "config/practice_settings_file.h"
#include "text/cp437.h"
#include "tv/integer_text.h"
#include "tv/tbutton.h"
#include "tv/tcheckboxes.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/tprogram.h"
#include "tv/trangevalidator.h"
#include "tv/tstatictext.h"

namespace {

constexpr std::string_view kHelpFile = "UEBEN.HLP";

// The dialog's record holds the settings in the order of kPracticeSettings, as its controls
// are inserted: a check box for a flag, an input line for a number.
void AddCheckBox(TDialog& dialog, const TRect& bounds, std::string_view text) {
  // A cluster with a single box, so that each flag fills one word of the record.
  dialog.insert(std::make_unique<TCheckBoxes>(bounds, std::vector<std::string>{std::string(text)}));
}

TInputLine* AddNumber(TDialog& dialog, int x, int y, int digits, PracticeSettingIndex index) {
  const PracticeSetting& setting = kPracticeSettings[index];
  // The limits come from the table, not from the caller, so the dialog admits the range that the
  // setting itself states. The line is two columns wider than its digits: three digits at column
  // 21 take columns 21 to 25, clear of the text at 27.
  return dialog.insert(std::make_unique<TInputLine>(TRect(x, y, x + digits + 2, y + 1), digits,
                                                    std::make_unique<TRangeValidator>(setting.lowest, setting.highest)));
}

void AddText(TDialog& dialog, int x, int y, std::string_view text) {
  dialog.insert(std::make_unique<TStaticText>(TRect(x, y, x + static_cast<int>(text.size()), y + 1), text));
}

std::unique_ptr<TDialog> MakePracticeDialog() {
  auto dialog = std::make_unique<THelpDialog>(TRect(6, 3, 74, 19), "Üben"_cp437, cmHelpPractice, kHelpFile);
  // The order of the calls matters more than the positions. Moving a check box or number among the
  // others shifts the slots after it; texts, labels and buttons take none.
  AddCheckBox(*dialog, TRect(3, 2, 42, 3), "Schläge ~m~essen"_cp437);
  AddCheckBox(*dialog, TRect(3, 3, 42, 4), "~F~9 und F10 klingen beim Spielen");
  AddCheckBox(*dialog, TRect(3, 5, 16, 6), "~K~lick");
  AddText(*dialog, 17, 5, "alle");
  AddNumber(*dialog, 22, 5, 2, kPracticeClickEvery);
  AddText(*dialog, 27, 5, "Schritte");
  // The input line is kept in a variable because its label has to be linked to it.
  TInputLine* swing = AddNumber(*dialog, 14, 6, 2, kPracticeSwing);
  dialog->insert(std::make_unique<TLabel>(TRect(6, 6, 13, 7), "S~w~ing", swing));
  AddText(*dialog, 19, 6, "%  (50 gerade, bis 75)");
  AddCheckBox(*dialog, TRect(3, 8, 16, 9), "~T~rainer");
  AddText(*dialog, 17, 8, "von");
  AddNumber(*dialog, 21, 8, 3, kPracticeTrainerStart);
  AddText(*dialog, 27, 8, "bis");
  AddNumber(*dialog, 31, 8, 3, kPracticeTrainerEnd);
  AddText(*dialog, 37, 8, "um");
  AddNumber(*dialog, 40, 8, 2, kPracticeTrainerStep);
  AddText(*dialog, 45, 8, "alle");
  AddNumber(*dialog, 50, 8, 2, kPracticeTrainerEveryBars);
  AddText(*dialog, 55, 8, "Takte");
  AddCheckBox(*dialog, TRect(3, 10, 21, 11), "~S~tille Takte");
  AddNumber(*dialog, 22, 10, 2, kPracticeGapPlayBars);
  AddText(*dialog, 27, 10, "Takte spielen, dann");
  AddNumber(*dialog, 47, 10, 2, kPracticeGapSilentBars);
  AddText(*dialog, 52, 10, "Takte still");
  dialog->insert(std::make_unique<TButton>(TRect(3, 13, 13, 15), "~O~K", cmOK, bfDefault));
  dialog->insert(std::make_unique<TButton>(TRect(15, 13, 27, 15), "~A~bbruch", cmCancel, bfNormal));
  // The button sends the same command that THelpDialog was given above, so the help opens without
  // ending the dialog.
  dialog->insert(std::make_unique<TButton>(TRect(29, 13, 39, 15), "~H~ilfe", cmHelpPractice, bfNormal));
  dialog->selectNext(false);
  return dialog;
}

TDataRecord RecordOf(const PracticeSettingsRecord& settings) {
  TDataRecord record;
  for (const PracticeSetting& setting : kPracticeSettings) {
    const int value = setting.get(settings);
    // The type chosen here has to match the control: a word for a check box, text for an input
    // line. TakeRecord asks isFlag() again to read the same type back.
    if (setting.isFlag()) {
      record.emplace_back(static_cast<std::uint16_t>(value));
    } else {
      record.emplace_back(std::to_string(value));
    }
  }
  return record;
}

// The validators have admitted the numbers; a number that does not read keeps its setting.
void TakeRecord(const TDataRecord& record, PracticeSettingsRecord& settings) {
  for (std::size_t i = 0; i < kPracticeSettings.size(); ++i) {
    const PracticeSetting& setting = kPracticeSettings[i];
    std::int16_t value = 0;
    if (setting.isFlag()) {
      // Bit 0 is the cluster's one box, so the setting becomes 0 or 1.
      setting.set(settings, std::get<std::uint16_t>(record[i]) & 1);
    } else if (StrToInt16(std::get<std::string>(record[i]), value)) {
      setting.set(settings, value);
    }
  }
}

}  // namespace

void RunPracticeDialog() {
  TDataRecord record = RecordOf(PracticeSettings);
  // The dialog works on a local record, so a cancel leaves PracticeSettings untouched.
  if (TProgram::application->executeDialog(MakePracticeDialog(), &record) == cmCancel) return;
  TakeRecord(record, PracticeSettings);
  // The call passes just the file name, so the new values have to be in PracticeSettings before
  // it.
  WritePracticeSettings(kPracticeSettingsFileName);
}
