#pragma once
// TFileList: the file dialog's list of a directory's matching files and its subdirectories
// ("NAME\" with "..\" for the parent), in two columns. Focusing an entry broadcasts
// cmFileFocused with the TSearchRec, choosing one (double click, Space) cmFileDoubleClicked.
// Typing letters moves the focus to the first entry that begins with them (Backspace takes
// the last one back); any other key starts the search afresh.

#include <string>
#include <string_view>

#include "tv/tfilecollection.h"
#include "tv/tlistviewer.h"

// Broadcasts of the file dialog (infoPtr: the TSearchRec).
inline constexpr std::uint16_t cmFileFocused = 804;
inline constexpr std::uint16_t cmFileDoubleClicked = 805;

class TFileList : public TListViewer {
 public:
  TFileList(const TRect& bounds, TScrollBar* scrollBar);

  std::string getText(int item, int maxLen) override;
  void focusItem(int item) override;
  void selectItem(int item) override;
  void setState(std::uint16_t aState, bool enable) override;
  void handleEvent(TEvent& event) override;

  // Lists the directory of a "DIR/*.EXT" path; "Too many files." when it had more entries
  // than a list can hold (the first ones are shown).
  void readDirectory(std::string_view wildcardPath);

  const TFileCollection& files() const { return files_; }

  // The most entries a list shows.
  int maxFiles = kMaxFileListEntries;

 private:
  void announceFocused();
  // The first entry whose name begins with the text, letters in any case; -1 when none.
  int findPrefix(std::string_view prefix) const;

  TFileCollection files_;
  std::string searchText_;
};
