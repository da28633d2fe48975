/*
 * Lets the user set the accent in a modal dialog and writes the two numbers to PlaybackSettings,
 * where they take effect at once. One TDataRecord carries the texts in and out of each round, so a
 * refused pair is shown again for correction. The order check comes after the values are stored,
 * so leaving the loop by cancel needs a repair step.
 */
#include "app/accent_dialog.h"

#include <memory>
#include <string>

#include "common/playback_state.h"
#include "text/cp437.h"
#include "playback/playback_views.h"
#include "sound/sound_mode.h"
#include "tv/integer_text.h"
#include "tv/msgbox.h"
#include "tv/tbutton.h"
#include "tv/tdialog.h"
#include "tv/tinputline.h"
#include "tv/toptional_range_validator.h"
#include "tv/tprogram.h"
#include "tv/tstatictext.h"

namespace {

// Stands in for an empty cycle in the first round only; later rounds use 0. Beat 3 with an empty
// cycle becomes 3 of 4, while beat 5 gives 4 < 5 and is refused.
constexpr std::int16_t kCycleOfEmptyField = 4;

// The record's first text belongs to the beat's field and its second to the cycle's, matching the
// order in which the two input lines are inserted.
std::unique_ptr<TDialog> makeAccentDialog() {
  auto dialog = std::make_unique<TDialog>(TRect(22, 8, 61, 16), "Betonung einstellen");
  dialog->insert(std::make_unique<TStaticText>(TRect(2, 2, 20, 3), "Betonung auf jeden"));
  dialog->insert(std::make_unique<TInputLine>(TRect(21, 2, 26, 3), 2, std::make_unique<TOptionalRangeValidator>(0, 32)));
  dialog->insert(std::make_unique<TStaticText>(TRect(25, 2, 34, 3), ". Schlag"));
  dialog->insert(std::make_unique<TInputLine>(TRect(7, 3, 12, 4), 2, std::make_unique<TOptionalRangeValidator>(2, 32)));
  dialog->insert(std::make_unique<TStaticText>(TRect(2, 3, 7, 4), "alle"));
  dialog->insert(std::make_unique<TStaticText>(TRect(13, 3, 23, 4), "Schläge"_cp437));
  dialog->insert(std::make_unique<TButton>(TRect(2, 5, 12, 7), "~O~K", cmOK, bfDefault));
  dialog->insert(std::make_unique<TButton>(TRect(14, 5, 24, 7), "~A~bbruch", cmCancel, bfNormal));
  return dialog;
}

// The fallback is put into value beforehand, so it is the result whenever StrToInt16 stores
// nothing.
std::int16_t numberOr(const TDataField& field, std::int16_t fallback) {
  std::int16_t value = fallback;
  StrToInt16(std::get<std::string>(field), value);
  return value;
}

// Runs the dialog on the record; on OK takes both values, `emptyCycle` for an empty cycle.
bool runAccentDialog(TDataRecord& record, std::int16_t emptyCycle) {
  // Cancel leaves before the assignments, so PlaybackSettings keeps what the previous round
  // stored, which inside the retry loop is the refused pair.
  if (TProgram::application->executeDialog(makeAccentDialog(), &record) == cmCancel) return false;
  PlaybackSettings.AccentBeat = numberOr(record[0], 0);
  PlaybackSettings.AccentCycle = numberOr(record[1], emptyCycle);
  return true;
}

}  // namespace

void RunAccentDialog() {
  const std::int16_t cycleBefore = PlaybackSettings.AccentCycle;
  TDataRecord record{std::to_string(PlaybackSettings.AccentBeat), std::to_string(cycleBefore)};
  bool confirmed = runAccentDialog(record, kCycleOfEmptyField);
  while (confirmed && PlaybackSettings.AccentCycle < PlaybackSettings.AccentBeat) {
    messageBox("Eingabefehler. Zweiter Wert darf nicht kleiner sein !", mfInformation | mfOKButton);
    confirmed = runAccentDialog(record, 0);
  }
  // Cancelled in the loop: accents off, and the cycle as it was, not a refused entry (an
  // emptied field reads as 0 there) that the next dialog's own check would refuse.
  if (PlaybackSettings.AccentCycle < PlaybackSettings.AccentBeat) {
    PlaybackSettings.AccentBeat = 0;
    PlaybackSettings.AccentCycle = cycleBefore;
  }
  // Also reached after a cancel in the first round, so accents that were already on bring up the
  // notice again.
  if (PlaybackSettings.AccentBeat > 0 && SoundMode != smMidi) {
    messageBox("Betonungen werden leider nur bei Midi-Klangeinstellung unterstützt !"_cp437, mfInformation | mfOKButton);
  }
  RedrawStatusInfo();
}
