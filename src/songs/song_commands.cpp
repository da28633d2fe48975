#include "songs/song_commands.h"

#include <memory>
#include <optional>

#include "text/cp437.h"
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

// The framework's file dialog on `name`; the chosen file, or nothing when cancelled.
std::optional<std::string> ChooseSongFile(std::string_view title, std::string_view name) {
  TDataRecord data{std::string(name)};
  auto dialog = std::make_unique<TFileDialog>(name, title, "~N~ame", fdOKButton, kFileHistory);
  if (TProgram::application->executeDialog(std::move(dialog), &data) == cmCancel) return std::nullopt;
  return std::get<std::string>(data[0]);
}

}  // namespace

std::string ChooseAndLoadSong() {
  const std::optional<std::string> name = ChooseSongFile("Song laden :", kSongWildCard);
  if (!name) return {};
  LoadSongFile(*name);
  return *name;
}

void EditAndSaveSong(std::string_view proposedName) {
  if (!RunSongEditor()) return;
  const std::optional<std::string> name = ChooseSongFile("Song speichern unter :", proposedName);
  if (!name) return;
  // The song as stored is read back. A failed write has said so and left the file as it was;
  // the edited song stays in memory (and in the editor's texts), and the program goes on.
  if (SaveSongFile(*name)) {
    LoadSongFile(*name);
  } else {
    TakeSongFromEditFields();
  }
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
