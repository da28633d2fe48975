#include "app/bar_file_commands.h"

#include <memory>
#include <string>

#include "bars/bar_file.h"
#include "bars/tbareditordialog.h"
#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "text/cp437.h"
#include "playback/playback_views.h"
#include "playback/tbar_player.h"
#include "tv/msgbox.h"
#include "tv/tbutton.h"
#include "tv/tdialog.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/tprogram.h"

namespace {

constexpr std::int16_t kNewBarLastStep = 15;
constexpr std::string_view kNewBarNumber = "neu";

std::unique_ptr<TDialog> MakeSaveAsDialog() {
  auto dialog = std::make_unique<TDialog>(TRect(26, 8, 61, 15), "Speichern als");
  dialog->insert(std::make_unique<TButton>(TRect(2, 4, 12, 6), "~O~K", cmOK, bfDefault));
  dialog->insert(std::make_unique<TButton>(TRect(14, 4, 24, 6), "~A~bbruch", cmCancel, bfNormal));
  auto* number = dialog->insert(std::make_unique<TInputLine>(TRect(10, 2, 15, 3), static_cast<int>(kBarNumberLength)));
  dialog->insert(std::make_unique<TLabel>(TRect(2, 2, 7, 3), "Takt", number));
  return dialog;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// "Speichern als" opened with `number`; false on cancel. Only a number that the bar list shows
// is taken: a bar stored under any other ("neu", " 5", "-79") could not be chosen again, and
// a blank one would begin a header line that the bar file cannot tell from a bar's second or
// third line. Such a number is refused and the dialog asked again with an empty field.
bool AskBarNumber(std::string& number) {
  for (;;) {
    TDataRecord data = {number};
    if (TProgram::application->executeDialog(MakeSaveAsDialog(), &data) == cmCancel) return false;
    number = std::get<std::string>(data[0]);
    if (IsBlank(number)) {
      messageBox("Bitte eine Taktnummer eingeben !", mfInformation | mfOKButton);
    } else if (ListedBarNumber(number).empty()) {
      messageBox("Die Taktnummer muß mit einer Ziffer beginnen !"_cp437, mfInformation | mfOKButton);
    } else {
      return true;
    }
    number.clear();
  }
}

// Whether the file has a bar under that number, as the bar list shows it: "5" is there when
// the list shows "5 ".
bool InBarIndex(const std::string& number) {
  int index = 0;
  return BarIndex != nullptr && BarIndex->search(ListedBarNumber(number), index);
}

bool ConfirmOverwrite() {
  return messageBox("Takt schon vorhanden. Takt überschreiben ?"_cp437, mfConfirmation | mfYesButton | mfNoButton) ==
         cmYes;
}

// The current bar as the bar file now holds it, with the index describing the file.
void ReadStoredBar() {
  BarIndex.reset();
  BuildBarIndex();
  ReadBar(BarDefinition.BarNumber);
}

// What the bar player holds of the bar that was current before an edit, to go on with when
// the edit is abandoned: a running bar keeps its roll.
struct PlayedPattern {
  explicit PlayedPattern(const TBarPlayer& player)
      : snare(player.SnareRow), bass(player.BassRow), holds(player.HoldsPattern) {}
  void restore(TBarPlayer& player) const {
    player.SnareRow = snare;
    player.BassRow = bass;
    player.HoldsPattern = holds;
  }
  DrumRow snare;
  DrumRow bass;
  bool holds;
};

void StartNewBar(TBarPlayer& player) {
  BarDefinition.LastStep = kNewBarLastStep;
  BarDefinition.BarNumber = std::string(kNewBarNumber);
  player.Init(BarDefinition.LastStep);
  for (int i = 0; i <= kNewBarLastStep; ++i) {
    BarDefinition.BassProbability[i] = 0;
    BarDefinition.SnareProbability[i] = 0;
    BarDefinition.HiHatMarks[i] = 'X';
  }
}

}  // namespace

bool EditBar(TBarPlayer& player, bool isNew) {
  if (lowMemory()) {
    messageBox("Zu wenig freier Speicher", mfError | mfOKButton);
    return false;
  }
  const BarRecord before = BarDefinition;
  const PlayedPattern played(player);
  if (isNew) StartNewBar(player);
  auto editor = std::make_unique<TBarEditorDialog>(player);
  editor->focusFirstControl();
  const std::uint16_t ended = TProgram::application->executeDialog(std::move(editor), nullptr);
  if (ended == cmOK && SaveBarAs(player, false)) {
    ReadStoredBar();
    return true;
  }
  BarDefinition = before;
  played.restore(player);
  // The desktop was redrawn under the closing editor with the abandoned edit.
  RedrawBarViews();
  return false;
}

bool SaveBarAs(TBarPlayer& player, bool rolled) {
  std::string number = BarDefinition.BarNumber;
  if (!AskBarNumber(number)) return false;
  bool written = false;
  for (;;) {
    if (!InBarIndex(number) || ConfirmOverwrite()) {
      BarDefinition.BarNumber = number;
      if (rolled) {
        SaveRolledPattern(player.SnareRow, player.BassRow);
      } else {
        SaveCurrentBar();
      }
      written = true;
      break;
    }
    number.clear();
    if (!AskBarNumber(number)) break;
  }
  PlaybackState.CurrentStep = 0;
  PlaybackState.RepeatCounter = 0;
  player.Init(BarDefinition.LastStep);
  return written;
}

void SaveRolledBarAs(TBarPlayer& player) {
  // Right after a bar was loaded nothing has been rolled yet: the variation to freeze is rolled
  // now, and shown, rather than a bar without a single stroke.
  if (!player.HoldsPattern) {
    player.Roll();
    RedrawBarGrid();
  }
  if (SaveBarAs(player, true)) ReadStoredBar();
  RedrawBarGrid();
}

void DeleteCurrentBar(TBarPlayer& player) {
  if (DeleteBar(BarDefinition.BarNumber)) {
    BarIndex.reset();
    BuildBarIndex();
    BarDefinition.BarNumber.clear();
    ReadBar(BarDefinition.BarNumber);
    player.Init(BarDefinition.LastStep);
  }
  RedrawBarGrid();
  RedrawStatusInfo();
}
