/*
 * Stages new content in a temporary file and renames it over the target, in the order Open, writes
 * through Text, Commit; until the rename succeeds pending_ stays set, which tells the destructor
 * to erase the temporary file.
 */
#include "bars/replacement_file.h"

#include "dos/dos_files.h"

ReplacementFile::ReplacementFile(std::string_view target, std::string_view tempBaseName)
    : realName_(dos::LinkTarget(target)), tempName_(dos::DirectoryOf(realName_) + std::string(tempBaseName)) {}

ReplacementFile::~ReplacementFile() {
  if (temp_.use != TextFile::Use::Closed) CloseTextFile(temp_);
  if (pending_) {
    const std::uint16_t failure = LastTextIoResult;
    dos::EraseFile(tempName_);
    LastTextIoResult = failure;
  }
}

bool ReplacementFile::Open() {
  // A copy that an ended run left, or anything else of that name, is not written through.
  if (dos::FileExists(tempName_)) dos::EraseFile(tempName_);
  pending_ = OpenTextFile(temp_, tempName_, true);
  return pending_;
}

bool ReplacementFile::Commit(bool written, const std::function<bool(const std::string& realName)>& beforeReplace) {
  if (!pending_) return false;
  CloseTextFile(temp_);
  // CloseTextFile writes out what was still buffered, so a write error may first show here.
  if (!written || LastTextIoResult != 0) return false;
  if (beforeReplace && !beforeReplace(realName_)) return false;
  LastTextIoResult = dos::ReplaceFile(tempName_, realName_);
  if (LastTextIoResult != 0) return false;
  pending_ = false;
  return true;
}
