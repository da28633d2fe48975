/*
 * Asks for a spacing in a modal dialog and rewrites the hi-hat marks of BarDefinition in place.
 * The entry goes in and comes back as one string in the data record, and nothing is written until
 * it has passed the checks; redrawing is left to the caller.
 */
#include "bars/hihat_dialog.h"

#include <memory>
#include <string>

#include "common/bar_definition.h"
#include "text/cp437.h"
#include "tv/integer_text.h"
#include "tv/tbutton.h"
#include "tv/tdialog.h"
#include "tv/tinputline.h"
#include "tv/toptional_range_validator.h"
#include "tv/tprogram.h"
#include "tv/tstatictext.h"

namespace {

constexpr int kLowestEvery = 1;
constexpr int kHighestEvery = 8;

std::unique_ptr<TDialog> MakeHiHatDialog() {
  auto dialog = std::make_unique<TDialog>(TRect(22, 8, 61, 15), "HiHat-Schläge einstellen"_cp437);
  dialog->insert(std::make_unique<TInputLine>(TRect(19, 2, 22, 3), 1,
                                              std::make_unique<TOptionalRangeValidator>(kLowestEvery, kHighestEvery)));
  dialog->insert(std::make_unique<TStaticText>(TRect(2, 2, 19, 3), "HiHat auf jeden "));
  dialog->insert(std::make_unique<TStaticText>(TRect(23, 2, 32, 3), ". Schlag"));
  dialog->insert(std::make_unique<TButton>(TRect(2, 4, 12, 6), "~O~K", cmOK, bfDefault));
  dialog->insert(std::make_unique<TButton>(TRect(14, 4, 24, 6), "~A~bbruch", cmCancel, bfNormal));
  return dialog;
}

}  // namespace

void RunHiHatDialog() {
  TDataRecord data = {std::string("1")};
  if (TProgram::application->executeDialog(MakeHiHatDialog(), &data) == cmCancel) return;
  std::int32_t every = 0;
  // A blank entry ends here. Past this line the divisor of the remainder below is at least 1.
  if (!StrToLong(std::get<std::string>(data[0]), every) || every < kLowestEvery) return;
  BarDefinition.HiHatMarks[0] = 'X';
  // With 3 entered and LastStep 9, steps 3, 6 and 9 get the mark beside step 0, and the rest are
  // blanked.
  for (int i = 1; i <= BarDefinition.LastStep; ++i) BarDefinition.HiHatMarks[i] = (i % every == 0) ? 'X' : ' ';
}
