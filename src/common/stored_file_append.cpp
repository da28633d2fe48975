/*
 * Reads the whole file into memory, appends there and hands the result to ReplaceFileContent, so
 * an append costs as much as rewriting the file.
 */
#include "common/stored_file_append.h"

#include "dos/dos_files.h"
#include "dos/file_replacement.h"

bool ReadStoredFile(std::string_view name, std::string& content) {
  content.clear();
  if (!dos::FileExists(name)) return true;
  dos::DosFile file;
  if (file.open(name, dos::DosFile::Mode::Read) != dos::dos_error::kNone) return false;
  constexpr std::size_t kBlock = 16384;
  for (;;) {
    const std::size_t had = content.size();
    // Grown by a full block to give the read room, then cut back to the bytes that arrived, also
    // when the read fails.
    content.resize(had + kBlock);
    std::size_t got = 0;
    const std::uint16_t code = file.read(content.data() + had, kBlock, got);
    content.resize(had + got);
    if (code != dos::dos_error::kNone) return false;
    // A short read is not taken for the end, only one of zero bytes.
    if (got == 0) return true;
  }
}

std::uint16_t AppendToStoredFile(std::string_view name, std::string_view text, std::string_view headerOfNewFile,
                                 std::string_view temporaryName) {
  std::string content;
  if (!ReadStoredFile(name, content)) return dos::dos_error::kReadFault;
  if (content.empty()) content = headerOfNewFile;
  content.append(text);
  return dos::ReplaceFileContent(name, content, temporaryName);
}
