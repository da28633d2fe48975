/*
 * Opens text files in viewer windows that the running application owns. The calls end in
 * ShowTextFile, which inserts a window, selects it and hands back an unowned pointer. The callers
 * differ in rectangle and in how the file name comes about.
 */
#include "app/text_windows.h"

#include <array>
#include <memory>

#include "common/can_open_file.h"
#include "app/commands.h"
#include "app/ttextviewerwindow.h"
#include "tv/tprogram.h"

namespace {

constexpr TRect kHelpRect(0, 6, 79, 20);
constexpr TRect kLessonRect(0, 9, 79, 20);
constexpr TRect kStartSettingsRect(0, 2, 79, 20);
constexpr std::size_t kMaxFileNameLength = 79;

// HelpFileName indexes this by command minus cmHelpGeneral, so the order and the count must match
// the numbering of the help commands.
constexpr std::array<std::string_view, 8> kHelpFiles = {
    "ALLGEM.HLP", "EDIT.HLP", "AUFN.HLP", "SONG.HLP", "START.HLP", "KLANG.HLP", "GRUESSE.HLP", "UEBEN.HLP",
};

}  // namespace

TTextViewerWindow* ShowTextFile(const TRect& bounds, std::string_view fileName) {
  TWindow* window = TProgram::application->insertWindow(std::make_unique<TTextViewerWindow>(bounds, fileName));
  if (window == nullptr) return nullptr;
  window->select();
  return static_cast<TTextViewerWindow*>(window);
}

void ShowHelpFile(std::string_view fileName) {
  if (!fileName.empty()) ShowTextFile(kHelpRect, fileName);
}

std::string_view HelpFileName(std::uint16_t command) {
  if (command < cmHelpGeneral || command > cmHelpPractice) return {};
  return kHelpFiles[command - cmHelpGeneral];
}

std::string LessonTextName(std::string_view barFileName) {
  const std::size_t nameStart = barFileName.find_last_of("/\\:") + 1;  // npos + 1 is 0
  const std::size_t dot = barFileName.rfind('.');
  // A dot before the name belongs to a directory: "A.B/ROCK" becomes "A.B/ROCK.les", while
  // "ROCK.TXT" ends at 4 and becomes "ROCK.les".
  const std::size_t end = (dot != std::string_view::npos && dot >= nameStart) ? dot : barFileName.size();
  std::string name = std::string(barFileName.substr(0, end)) + ".les";
  if (name.size() > kMaxFileNameLength) name.resize(kMaxFileNameLength);
  return name;
}

void ShowLessonText(std::string_view barFileName) {
  const std::string name = LessonTextName(barFileName);
  if (CanOpenFile(name)) ShowTextFile(kLessonRect, name);
}

void ShowStartSettings() { ShowTextFile(kStartSettingsRect, "KLOPF.INI"); }
