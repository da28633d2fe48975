#include "songs/song_commands.h"

#include <memory>
#include <optional>

#include "common/texistingfiledialog.h"
#include "songs/song_editor.h"
#include "songs/song_file.h"
#include "songs/song_table.h"
#include "tv/msgbox.h"
#include "tv/tfiledialog.h"
#include "tv/tprogram.h"

namespace {

constexpr std::string_view kSongWildCard = "*.sng";
constexpr std::string_view kNewSongName = "noname.sng";
constexpr std::uint8_t kFileHistory = 100;

// The file dialog on `name`; the chosen file, or nothing when cancelled.
std::optional<std::string> ChooseSongFile(std::unique_ptr<TFileDialog> dialog, std::string_view name) {
  TDataRecord data{std::string(name)};
  if (TProgram::application->executeDialog(std::move(dialog), &data) == cmCancel) return std::nullopt;
  return std::get<std::string>(data[0]);
}

std::unique_ptr<TFileDialog> SongFileDialog(std::string_view title, std::string_view name) {
  return std::make_unique<TFileDialog>(name, title, "~N~ame", fdOKButton, kFileHistory);
}

// Loading takes only a file that is there: a name of none (or of a pipe) is refused in the
// dialog, which stays open, as the bar file dialog does.
std::unique_ptr<TFileDialog> LoadSongDialog() {
  return std::make_unique<TExistingFileDialog>(kSongWildCard, "Song laden :", "~N~ame", fdOKButton, kFileHistory);
}

}  // namespace

std::string ChooseAndLoadSong() {
  const std::optional<std::string> name = ChooseSongFile(LoadSongDialog(), kSongWildCard);
  if (!name || !LoadSongFile(*name)) return {};
  return *name;
}

void EditAndSaveSong(std::string_view proposedName) {
  if (!RunSongEditor()) return;
  const std::optional<std::string> name = ChooseSongFile(SongFileDialog("Song speichern unter :", proposedName), proposedName);
  if (!name) return;
  // The song as stored is read back. A failed write, or a read-back that failed, has said so;
  // the edited song stays in memory (and in the editor's texts), and the program goes on.
  if (!SaveSongFile(*name) || !LoadSongFile(*name)) TakeSongFromEditFields();
}

void NewSong() {
  ClearSongEditFields();
  MakeSongEmpty();
  EditAndSaveSong(kNewSongName);
}

void EditSong() {
  const std::string name = ChooseAndLoadSong();
  if (name.empty()) return;
  FillSongEditFields();
  EditAndSaveSong(name);
}

void LoadSong() {
  const std::string name = ChooseAndLoadSong();
  if (!name.empty()) messageBox("Song \"" + name + "\" geladen", mfInformation | mfOKButton);
}
