/*
 * Judges presence by a real read open, not by a directory search.
 */
#include "common/can_open_file.h"

#include "dos/dos_files.h"

bool CanOpenFile(std::string_view name) {
  if (name.empty()) return false;
  dos::DosFile file;
  return file.open(name, dos::DosFile::Mode::Read) == dos::dos_error::kNone;
}
