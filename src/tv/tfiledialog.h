#pragma once
// TFileDialog: chooses a file. A "~N~ame" line (with history list `historyId`) above a
// "~F~iles" list of the directory's files that match the wildcard and its subdirectories;
// the buttons "O~K~" (cmOK, default) and "Abbruch"; the directory and the focused entry below.
// Confirming a wildcard or a directory shows that directory instead of closing; confirming a
// name closes the dialog when its directory exists and the name is one DOS admits, else it
// says "Falsches Laufwerk oder Verzeichnis." or "Unerlaubter Dateiname.". A name without an
// extension gets the wildcard's. Backslashes and slashes both separate directories.
//
// Data: one std::string. Set: the initial name or wildcard (a wildcard is listed at once).
// Get: the chosen file in upper case, relative to the current directory when it lies below
// it (so that it stays short), else as a full path; separators are "/".

#include <cstdint>
#include <string>
#include <string_view>

#include "tv/tdialog.h"

// Commands of the file dialog.
inline constexpr std::uint16_t cmFileOpen = 800;
inline constexpr std::uint16_t cmFileReplace = 801;
inline constexpr std::uint16_t cmFileClear = 802;
inline constexpr std::uint16_t cmFileInit = 803;  // valid(cmFileInit): list what the line holds

// options
inline constexpr std::uint16_t fdOKButton = 0x0001;
inline constexpr std::uint16_t fdNoLoadDir = 0x0100;  // do not read the directory at construction

inline constexpr int kFileNameLength = 79;

class TFileInputLine;
class TFileList;
class TFileInfoPane;

class TFileDialog : public TDialog {
 public:
  TFileDialog(std::string_view wildCard, std::string_view title, std::string_view inputName,
              std::uint16_t aOptions, std::uint8_t historyId);

  void handleEvent(TEvent& event) override;
  bool valid(std::uint16_t command) override;
  std::size_t dataSize() override { return 1; }
  void getData(TDataFields record) override;
  void setData(TConstDataFields record) override;

  // The full name of what the name line holds (upper case, "/" separators).
  std::string getFileName() const;
  // The name as getData hands it out (see above).
  std::string chosenName() const;

  TFileInputLine* fileName;
  TFileList* fileList;
  TFileInfoPane* infoPane;
  std::string wildCard;
  std::string directory;  // full, upper case, ends with "/"

 private:
  bool checkDirectory(std::string_view dir);
  void readDirectory();
};
