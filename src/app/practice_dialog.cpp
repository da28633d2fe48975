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

// The fields of the dialog's record, in the controls' insertion order.
enum PracticeField {
  kTimeHits,
  kHitsSound,
  kClickOn,
  kClickEvery,
  kSwing,
  kTrainerOn,
  kTrainerStart,
  kTrainerEnd,
  kTrainerStep,
  kTrainerEveryBars,
  kGapOn,
  kGapPlayBars,
  kGapSilentBars,
  kFieldCount
};

constexpr std::string_view kHelpFile = "UEBEN.HLP";

void AddCheckBox(TDialog& dialog, const TRect& bounds, std::string_view text) {
  dialog.insert(std::make_unique<TCheckBoxes>(bounds, std::vector<std::string>{std::string(text)}));
}

TInputLine* AddNumber(TDialog& dialog, int x, int y, int digits, int lowest, int highest) {
  return dialog.insert(std::make_unique<TInputLine>(TRect(x, y, x + digits + 2, y + 1), digits,
                                                    std::make_unique<TRangeValidator>(lowest, highest)));
}

void AddText(TDialog& dialog, int x, int y, std::string_view text) {
  dialog.insert(std::make_unique<TStaticText>(TRect(x, y, x + static_cast<int>(text.size()), y + 1), text));
}

std::unique_ptr<TDialog> MakePracticeDialog() {
  auto dialog = std::make_unique<THelpDialog>(TRect(6, 3, 74, 19), "Üben"_cp437, cmHelpPractice, kHelpFile);
  AddCheckBox(*dialog, TRect(3, 2, 42, 3), "Schläge ~m~essen"_cp437);
  AddCheckBox(*dialog, TRect(3, 3, 42, 4), "~F~9 und F10 klingen beim Spielen");
  AddCheckBox(*dialog, TRect(3, 5, 16, 6), "~K~lick");
  AddText(*dialog, 17, 5, "alle");
  AddNumber(*dialog, 22, 5, 2, 1, kMostClickEvery);
  AddText(*dialog, 27, 5, "Schritte");
  TInputLine* swing = AddNumber(*dialog, 14, 6, 2, kStraightSwing, kMostSwing);
  dialog->insert(std::make_unique<TLabel>(TRect(6, 6, 13, 7), "S~w~ing", swing));
  AddText(*dialog, 19, 6, "%  (50 gerade, bis 75)");
  AddCheckBox(*dialog, TRect(3, 8, 16, 9), "~T~rainer");
  AddText(*dialog, 17, 8, "von");
  AddNumber(*dialog, 21, 8, 3, kLowestTrainerTempo, kHighestTrainerTempo);
  AddText(*dialog, 27, 8, "bis");
  AddNumber(*dialog, 31, 8, 3, kLowestTrainerTempo, kHighestTrainerTempo);
  AddText(*dialog, 37, 8, "um");
  AddNumber(*dialog, 40, 8, 2, 1, kMostTrainerStep);
  AddText(*dialog, 45, 8, "alle");
  AddNumber(*dialog, 50, 8, 2, 1, kMostPracticeBars);
  AddText(*dialog, 55, 8, "Takte");
  AddCheckBox(*dialog, TRect(3, 10, 21, 11), "~S~tille Takte");
  AddNumber(*dialog, 22, 10, 2, 1, kMostPracticeBars);
  AddText(*dialog, 27, 10, "Takte spielen, dann");
  AddNumber(*dialog, 47, 10, 2, 1, kMostPracticeBars);
  AddText(*dialog, 52, 10, "Takte still");
  dialog->insert(std::make_unique<TButton>(TRect(3, 13, 13, 15), "~O~K", cmOK, bfDefault));
  dialog->insert(std::make_unique<TButton>(TRect(15, 13, 27, 15), "~A~bbruch", cmCancel, bfNormal));
  dialog->insert(std::make_unique<TButton>(TRect(29, 13, 39, 15), "~H~ilfe", cmHelpPractice, bfNormal));
  dialog->selectNext(false);
  return dialog;
}

std::uint16_t Box(bool ticked) { return ticked ? 1 : 0; }
std::string Number(int value) { return std::to_string(value); }

TDataRecord RecordOf(const PracticeSettingsRecord& s) {
  TDataRecord record(kFieldCount);
  record[kTimeHits] = Box(s.TimeHits);
  record[kHitsSound] = Box(s.HitsSound);
  record[kClickOn] = Box(s.ClickOn);
  record[kClickEvery] = Number(s.ClickEvery);
  record[kSwing] = Number(s.SwingPercent);
  record[kTrainerOn] = Box(s.TrainerOn);
  record[kTrainerStart] = Number(s.TrainerStartTempo);
  record[kTrainerEnd] = Number(s.TrainerEndTempo);
  record[kTrainerStep] = Number(s.TrainerStep);
  record[kTrainerEveryBars] = Number(s.TrainerEveryBars);
  record[kGapOn] = Box(s.GapOn);
  record[kGapPlayBars] = Number(s.GapPlayBars);
  record[kGapSilentBars] = Number(s.GapSilentBars);
  return record;
}

bool Ticked(const TDataRecord& record, PracticeField field) { return std::get<std::uint16_t>(record[field]) == 1; }

// The validators have admitted the text; the setting as it was if one did not.
template <class T>
void TakeNumber(const TDataRecord& record, PracticeField field, T& setting) {
  std::int16_t value = 0;
  if (StrToInt16(std::get<std::string>(record[field]), value)) setting = static_cast<T>(value);
}

void TakeRecord(const TDataRecord& record, PracticeSettingsRecord& s) {
  s.TimeHits = Ticked(record, kTimeHits);
  s.HitsSound = Ticked(record, kHitsSound);
  s.ClickOn = Ticked(record, kClickOn);
  TakeNumber(record, kClickEvery, s.ClickEvery);
  TakeNumber(record, kSwing, s.SwingPercent);
  s.TrainerOn = Ticked(record, kTrainerOn);
  TakeNumber(record, kTrainerStart, s.TrainerStartTempo);
  TakeNumber(record, kTrainerEnd, s.TrainerEndTempo);
  TakeNumber(record, kTrainerStep, s.TrainerStep);
  TakeNumber(record, kTrainerEveryBars, s.TrainerEveryBars);
  s.GapOn = Ticked(record, kGapOn);
  TakeNumber(record, kGapPlayBars, s.GapPlayBars);
  TakeNumber(record, kGapSilentBars, s.GapSilentBars);
}

}  // namespace

void RunPracticeDialog() {
  TDataRecord record = RecordOf(PracticeSettings);
  if (TProgram::application->executeDialog(MakePracticeDialog(), &record) == cmCancel) return;
  TakeRecord(record, PracticeSettings);
  WritePracticeSettings(kPracticeSettingsFileName);
}
