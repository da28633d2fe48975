/*
 * Changes which bar file is current, either by loading one or by creating one with a starting bar.
 * BarFileName, BarIndex, BarDefinition and the bar player all describe the same file, so a switch
 * renews them together: the index is dropped, the name set, the index rebuilt, a bar read and the
 * player set up for its length. A cancelled dialog yields an empty name, and both commands then
 * leave the current file alone.
 */
#include "app/bar_file_dialogs.h"

#include <memory>
#include <string>

#include "common/can_open_file.h"
#include "app/lesson_rule.h"
#include "common/texistingfiledialog.h"
#include "app/text_windows.h"
#include "bars/bar_file.h"
#include "common/text_file.h"
#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "common/user_messages.h"
#include "text/cp437.h"
#include "playback/playback_views.h"
#include "playback/tbar_player.h"
#include "tv/msgbox.h"
#include "tv/tprogram.h"

namespace {

constexpr std::uint8_t kFileHistory = 100;
// Serves both as the dialog's file mask and as the text its name field starts with.
constexpr std::string_view kWildCard = "*.tkt";
constexpr std::size_t kMaxFileNameLength = 79;
constexpr std::int16_t kNewBarLastStep = 15;
constexpr std::uint8_t kSure = 99;

// The chosen file's name, or empty when the dialog was cancelled.
std::string chooseBarFile(std::unique_ptr<TFileDialog> dialog) {
  TDataRecord data{std::string(kWildCard)};
  if (TProgram::application->executeDialog(std::move(dialog), &data) == cmCancel) return {};
  std::string name = std::get<std::string>(data[0]);
  // Cuts an overlong name instead of refusing it: of 85 characters the last 6 are dropped.
  if (name.size() > kMaxFileNameLength) name.resize(kMaxFileNameLength);
  return name;
}

// The order matters: BuildBarIndex has to run under the new name, and Init needs the LastStep that
// ReadBar has just brought in. The number is cleared first because the old file's current bar
// means nothing in the new one; with no number the file's first bar is read.
void switchToBarFile(TBarPlayer& player, const std::string& name) {
  BarIndex.reset();
  BarFileName = name;
  BuildBarIndex();
  BarDefinition.BarNumber.clear();
  ReadBar(BarDefinition.BarNumber);
  player.Init(BarDefinition.LastStep);
  ShowLessonText(name);
}

// Bass drum on the even steps, snare on the odd ones, the hi-hat on all sixteen.
void setNewFileBar() {
  BarDefinition.BarNumber = std::string(kStartBarNumber);
  // LastStep is an index, not a count: 15 stands for sixteen steps, hence the <= in the loop.
  BarDefinition.LastStep = kNewBarLastStep;
  for (int step = 0; step <= kNewBarLastStep; ++step) {
    const bool even = step % 2 == 0;
    BarDefinition.BassProbability[step] = even ? kSure : 0;
    BarDefinition.SnareProbability[step] = even ? 0 : kSure;
    BarDefinition.HiHatMarks[step] = 'X';
  }
}

// An empty new file; false (with the write error's box) when it cannot be made.
bool createEmptyFile(const std::string& name) {
  TextFile file;
  bool created = OpenTextFile(file, name, true);
  CloseTextFile(file);
  // The result is looked at after the close, and the && keeps a failed open from being covered up
  // by a close that went well.
  created = created && LastTextIoResult == 0;
  if (!created) ReportError(MessageKind::Error, "Fehler beim Schreiben in Taktdatei");
  return created;
}

}  // namespace

void LoadBarFile(TBarPlayer& player) {
  const std::string name = chooseBarFile(
      std::make_unique<TExistingFileDialog>(kWildCard, "Taktdatei laden :", "~N~ame", fdOKButton, kFileHistory));
  if (!name.empty()) switchToBarFile(player, name);
}

void NewBarFile(TBarPlayer& player) {
  const std::string name =
      chooseBarFile(std::make_unique<TFileDialog>(kWildCard, "Neue Taktdatei :", "~N~ame", fdOKButton, kFileHistory));
  if (name.empty()) return;
  // An existing file is loaded, not overwritten. This test comes before the lesson name test, so
  // an existing lesson file can still be opened here and only creating one is refused.
  if (CanOpenFile(name)) {
    switchToBarFile(player, name);
  } else if (IsLessonFile(name)) {
    messageBox("Anderen Dateinamen wählen ! LESSON*.* Dateien dürfen nicht erfasst werden!"_cp437,
               mfInformation | mfOKButton);
    return;
  } else {
    // Created before any shared state is touched, so after a failure the previous bar file is
    // still the current one.
    if (!createEmptyFile(name)) return;
    BarIndex.reset();
    BarFileName = name;
    setNewFileBar();
    // The bar must be in the file before BuildBarIndex runs, or the index would not list it.
    SaveCurrentBar();
    BuildBarIndex();
    BarDefinition.BarNumber = std::string(kStartBarNumber);
    ReadBar(BarDefinition.BarNumber);
    player.Init(BarDefinition.LastStep);
    PlaybackState.CurrentStep = 0;
    PlaybackState.RepeatCounter = 0;
  }
  // The status line of the desktop names the bar, which has changed.
  RedrawBarGrid();
  RedrawStatusInfo();
}
