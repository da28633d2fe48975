/*
 * Takes the choice of a file from typed text to accepted name. The constructor wires the controls
 * together and, unless told not to, lists the first directory; afterwards valid() decides what a
 * confirmation means: a wildcard or directory is listed and the closing refused, another name is
 * accepted if it passes the check. directory and wildCard are the shared state: valid() changes
 * them, readDirectory() lists from them, and getFileName() completes the typed name with them.
 */
#include "tv/tfiledialog.h"

#include <memory>

#include "tv/file_names.h"
#include "tv/msgbox.h"
#include "tv/tbutton.h"
#include "tv/tfileinfopane.h"
#include "tv/tfileinputline.h"
#include "tv/tfilelist.h"
#include "tv/thistory.h"
#include "tv/tlabel.h"
#include "tv/tscrollbar.h"

#include "text/cp437.h"

namespace {

// The result includes the dot: "A.TKT" gives ".TKT", "A." gives "." and "A" gives an empty string.
std::string extensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// Compares without regard to ASCII case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(text[i]) != up(prefix[i])) return false;
  }
  return true;
}

}  // namespace

TFileDialog::TFileDialog(std::string_view aWildCard, std::string_view title, std::string_view inputName,
                         std::uint16_t aOptions, std::uint8_t historyId)
    : TDialog(TRect(15, 1, 64, 20), title), wildCard(aWildCard) {
  options |= ofCentered;
  directory = fexpand("", currentDirectory());

  // The name line must exist before its label and history button, which take its pointer; likewise
  // the scroll bar before the list.
  fileName = insert(std::make_unique<TFileInputLine>(TRect(3, 3, 31, 4), kFileNameLength));
  fileName->data = wildCard;
  fileName->wildCard = wildCard;
  insert(std::make_unique<TLabel>(TRect(2, 2, 3 + cstrlen(inputName), 3), inputName, fileName));
  insert(std::make_unique<THistory>(TRect(31, 3, 34, 4), fileName, historyId));

  TScrollBar* bar = insert(std::make_unique<TScrollBar>(TRect(3, 14, 34, 15)));
  fileList = insert(std::make_unique<TFileList>(TRect(3, 6, 34, 14), bar));
  insert(std::make_unique<TLabel>(TRect(2, 5, 10, 6), "~F~iles", fileList));

  int y = 3;
  if (aOptions & fdOKButton) {
    insert(std::make_unique<TButton>(TRect(35, y, 46, y + 2), "O~K~", cmOK, bfDefault));
    y += 3;
  }
  insert(std::make_unique<TButton>(TRect(35, y, 46, y + 2), "Abbruch", cmCancel, bfNormal));

  infoPane = insert(std::make_unique<TFileInfoPane>(TRect(1, 16, 48, 18)));

  selectNext(false);  // from the last control round to the name line
  if (!(aOptions & fdNoLoadDir)) readDirectory();
}

void TFileDialog::readDirectory() {
  infoPane->path = directory + wildCard;
  // Cleared before the list is read, so a cmFileFocused sent during the reading can set it again.
  infoPane->hasFile = false;
  fileList->readDirectory(directory + wildCard);
  infoPane->drawView();
}

std::string TFileDialog::getFileName() const {
  std::string full = fexpand(fileName->data, directory);
  if (isDirectory(full)) return full;
  std::string dir;
  std::string name;
  splitFileName(full, dir, name);
  const std::string wildExt = extensionOf(wildCard);
  if (name.empty()) {
    name = fexpand(wildCard, "/").substr(1);
  } else if (extensionOf(name).empty() && !wildExt.empty() && !isWild(wildExt)) {
    // With wildcard "*.TKT", "X" becomes "X.TKT"; with "*.*" the extension is itself wild and
    // nothing is added.
    name += fexpand(wildExt, "/").substr(1);
  }
  return dir + name;
}

std::string TFileDialog::chosenName() const {
  const std::string full = getFileName();
  const std::string here = fexpand("", currentDirectory());
  // With "/WORK/" current, "/WORK/A.TKT" becomes "A.TKT"; at the root the full path stays.
  if (here != "/" && startsWithIgnoringCase(full, here)) return full.substr(here.size());
  return full;
}

void TFileDialog::getData(TDataFields record) { record[0] = chosenName(); }

void TFileDialog::setData(TConstDataFields record) {
  std::string name = std::get<std::string>(record[0]);
  if (static_cast<int>(name.size()) > kFileNameLength) name.resize(kFileNameLength);
  fileName->data = name;
  fileName->selectAll(true);
  if (!name.empty() && isWild(name)) {
    // Called for its listing only: a wildcard makes valid() return false, so the result is
    // ignored.
    valid(cmFileInit);
    fileName->select();
  }
}

bool TFileDialog::checkDirectory(std::string_view dir) {
  if (isDirectory(dir)) return true;
  messageBox("Falsches Laufwerk oder Verzeichnis."_cp437, mfError | mfOKButton);
  fileName->select();
  return false;
}

bool TFileDialog::valid(std::uint16_t command) {
  if (command == cmValid) return true;
  if (!TDialog::valid(command)) return false;
  if (command == cmCancel || command == cmFileClear) return true;
  const std::string full = fexpand(fileName->data, directory);
  if (isWild(full)) {
    std::string dir;
    std::string name;
    splitFileName(full, dir, name);
    if (checkDirectory(dir)) {
      directory = dir;
      // Taken from the typed text, not from full. Without a separator npos + 1 wraps to 0, so the
      // whole text is used.
      wildCard = std::string(fileName->data.substr(fileName->data.find_last_of("/\\:") + 1));
      fileName->wildCard = wildCard;
      if (command != cmFileInit) fileList->select();
      readDirectory();
    }
    // False keeps the dialog open, whether the directory was listed or refused.
    return false;
  }
  if (isDirectory(full)) {
    if (checkDirectory(full)) {
      // The closing slash lets directory + wildCard join into one path.
      directory = full.back() == '/' ? full : full + "/";
      if (command != cmFileInit) fileList->select();
      readDirectory();
    }
    return false;
  }
  if (validFileName(getFileName())) return true;
  messageBox("Unerlaubter Dateiname."_cp437, mfError | mfOKButton);
  fileName->select();
  return false;
}

void TFileDialog::handleEvent(TEvent& event) {
  TDialog::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmFileDoubleClicked) {
    // Queued as cmOK, so a double click passes through the same valid() check as the button.
    putEvent(commandEvent(cmOK));
    clearEvent(event);
  }
}
