#pragma once
// The one way a stored file (bars, settings) is changed: the new content is written into a
// temporary file beside the file (beside where its links lead, so that the links stay), which
// reaches the disk and then takes the file's place in one atomic rename with the file's
// permissions. Until then the old file is untouched; a copy that is not put in place is removed.

#include <functional>
#include <string>
#include <string_view>

#include "bars/text_file.h"

class ReplacementFile {
 public:
  // `target` is the file to replace, `tempBaseName` the temporary file's name in its directory.
  ReplacementFile(std::string_view target, std::string_view tempBaseName);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Creates the temporary file for writing; false (LastTextIoResult says why) when it cannot be.
  bool Open();
  // The temporary file, open for writing after Open.
  TextFile& Text() { return temp_; }
  // Closes the temporary file and, when all of it was written, puts it in the target's place;
  // true when the target holds the new content. `beforeReplace` runs just before the rename.
  bool Commit(bool written, const std::function<bool(const std::string& realName)>& beforeReplace = {});

 private:
  std::string realName_;
  std::string tempName_;
  TextFile temp_;
  bool pending_ = false;  // the temporary file exists and is not in place
};
