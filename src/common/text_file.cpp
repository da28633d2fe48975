/*
 * Reads and writes text through one buffer per TextFile, whose Use decides whether it holds
 * characters read ahead or text not yet written. Fill loads it for the readers and Flush empties
 * it for the writers, into the plain file or into the replacement. The public operations check Use
 * first, so a wrong or closed variable gives kFileNotOpen without touching the disk. A replacement
 * has to go through CommitTextFile, because CloseTextFile drops it.
 */
#include "common/text_file.h"

#include <algorithm>

std::uint16_t LastTextIoResult = 0;

namespace {

constexpr std::size_t kBufferSize = 4096;
constexpr char kCtrlZ = 0x1A;

bool IsLineStop(char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }

// Stores the code and turns it into the Boolean, so that a return value and LastTextIoResult
// cannot disagree.
bool Result(std::uint16_t code) {
  LastTextIoResult = code;
  return code == dos::dos_error::kNone;
}

bool Writing(const TextFile& file) { return file.use == TextFile::Use::Output || file.use == TextFile::Use::Replacement; }

// Empties the buffer even when the write fails, so a later flush does not send the same text
// again.
std::uint16_t Flush(TextFile& file) {
  if (!Writing(file) || file.buffer.empty()) return dos::dos_error::kNone;
  const std::uint16_t code = file.use == TextFile::Use::Replacement
                                 ? file.replacement.write(file.buffer.data(), file.buffer.size())
                                 : file.file.write(file.buffer.data(), file.buffer.size());
  file.buffer.clear();
  return code;
}

// Makes sure an input buffer holds an unread character unless the file is at its end.
std::uint16_t Fill(TextFile& file) {
  // Unread characters must not be overwritten, so a new block is read only once all of them are
  // consumed. At the end of the file the buffer comes out empty with position 0, which callers
  // recognise by position >= size.
  if (file.position < file.buffer.size()) return dos::dos_error::kNone;
  file.buffer.resize(kBufferSize);
  std::size_t got = 0;
  const std::uint16_t code = file.file.read(file.buffer.data(), kBufferSize, got);
  file.buffer.resize(got);
  file.position = 0;
  return code;
}

// Drops a pending replacement and the buffer but does not close the plain file.
void Reset(TextFile& file) {
  file.replacement.abandon();
  file.buffer.clear();
  file.position = 0;
  file.use = TextFile::Use::Closed;
}

bool Open(TextFile& file, std::string_view name, dos::DosFile::Mode mode, TextFile::Use use) {
  Reset(file);
  const std::uint16_t code = file.file.open(dos::CutFileName(name), mode);
  // Use is set only on success; after a failed open the variable stays Closed and later reads or
  // writes are refused.
  if (code == dos::dos_error::kNone) file.use = use;
  return Result(code);
}

// The rest of the current line: its characters (at most maxLength) into `line`, and, when
// `raw` is given, every byte of it with its line end as the file holds them.
bool ReadLine(TextFile& file, std::string& line, std::size_t maxLength, std::string* raw) {
  line.clear();
  if (raw != nullptr) raw->clear();
  if (file.use != TextFile::Use::Input) return Result(dos::dos_error::kFileNotOpen);
  file.lastLineUnended = false;
  for (;;) {
    // Runs on every pass because a line may stretch over several blocks. Reaching the end is a
    // success with whatever was gathered, perhaps nothing, so callers need TextFileEof to tell the
    // end from an empty line.
    if (!Result(Fill(file))) return false;
    // The end of the file, or a Ctrl-Z that stays unread, ends the line.
    if (file.position >= file.buffer.size() || file.buffer[file.position] == kCtrlZ) return true;
    // The characters up to the line's end, a Ctrl-Z or the end of the buffer, taken at once.
    std::size_t stop = file.position;
    while (stop < file.buffer.size() && !IsLineStop(file.buffer[stop])) ++stop;
    if (stop > file.position) {
      const std::size_t run = stop - file.position;
      if (raw != nullptr) raw->append(file.buffer, file.position, run);
      // With maxLength 5 and a run of 7 characters, line gets the first 5 and raw all 7; position
      // still moves past the whole run, so the surplus does not turn up as the next line.
      if (line.size() < maxLength) line.append(file.buffer, file.position, std::min(run, maxLength - line.size()));
      file.position = stop;
      // Holds until a line end is consumed below; if the file's end or a Ctrl-Z comes next, it
      // stays true.
      file.lastLineUnended = true;
      continue;
    }
    const char c = file.buffer[file.position++];
    if (raw != nullptr) raw->push_back(c);
    file.lastLineUnended = false;
    if (c == '\r') {
      // The CR may be the last byte of the block and its LF the first of the next one. Without
      // this refill that LF would be read as an extra empty line.
      if (!Result(Fill(file))) return false;
      if (file.position < file.buffer.size() && file.buffer[file.position] == '\n') {
        ++file.position;
        if (raw != nullptr) raw->push_back('\n');
      }
    }
    return true;
  }
}

}  // namespace

bool TextFileExists(std::string_view name) { return dos::FileExists(dos::CutFileName(name)); }

bool OpenTextFile(TextFile& file, std::string_view name, bool create) {
  return create ? Open(file, name, dos::DosFile::Mode::CreateWrite, TextFile::Use::Output)
                : Open(file, name, dos::DosFile::Mode::Read, TextFile::Use::Input);
}

bool OpenTextReplacement(TextFile& file, std::string_view name, std::string_view temporaryName) {
  // Reset leaves the plain file alone, so one still open from earlier use is closed here.
  file.file.close();
  Reset(file);
  const std::uint16_t code = file.replacement.begin(dos::CutFileName(name), temporaryName);
  if (code == dos::dos_error::kNone) file.use = TextFile::Use::Replacement;
  return Result(code);
}

bool CommitTextFile(TextFile& file) {
  if (file.use != TextFile::Use::Replacement) return Result(dos::dos_error::kFileNotOpen);
  std::uint16_t code = Flush(file);
  // After a failed flush the new version is incomplete, so the commit is skipped and Reset
  // abandons it.
  if (code == dos::dos_error::kNone) code = file.replacement.commit();
  Reset(file);
  return Result(code);
}

bool TextFileEof(TextFile& file) {
  if (file.use != TextFile::Use::Input) {
    Result(dos::dos_error::kFileNotOpen);
    return true;
  }
  // A read error counts as the end, so a loop that runs until the end of the file stops instead of
  // spinning.
  if (!Result(Fill(file))) return true;
  return file.position >= file.buffer.size() || file.buffer[file.position] == kCtrlZ;
}

bool SeekTextFile(TextFile& file, std::uint32_t offset) {
  if (file.use == TextFile::Use::Closed) return Result(dos::dos_error::kFileNotOpen);
  // Pending output has to be written before the position moves, or it would land at the new
  // offset. For an input file this does nothing, and the read-ahead is thrown away because it
  // belongs to the old position.
  const std::uint16_t flushed = Flush(file);
  file.buffer.clear();
  file.position = 0;
  if (flushed != dos::dos_error::kNone) return Result(flushed);
  return Result(file.file.seek(offset));
}

bool ReadTextLine(TextFile& file, std::string& line, std::size_t maxLength) {
  return ReadLine(file, line, maxLength, nullptr);
}

bool ReadRawTextLine(TextFile& file, std::string& line, std::string& raw, std::size_t maxLength) {
  return ReadLine(file, line, maxLength, &raw);
}

bool ReadRestOfTextFile(TextFile& file, std::string& rest) {
  rest.clear();
  if (file.use != TextFile::Use::Input) return Result(dos::dos_error::kFileNotOpen);
  for (;;) {
    if (!Result(Fill(file))) return false;
    if (file.position >= file.buffer.size()) return true;
    // The first pass takes what is left of the read-ahead, later passes whole blocks.
    rest.append(file.buffer, file.position, std::string::npos);
    file.position = file.buffer.size();
  }
}

bool WriteText(TextFile& file, std::string_view text) {
  if (!Writing(file)) return Result(dos::dos_error::kFileNotOpen);
  file.buffer.append(text);
  // Below 4096 characters success means only that the text is buffered; a disk error can show up
  // at a later write, seek, commit or close.
  if (file.buffer.size() < kBufferSize) return Result(dos::dos_error::kNone);
  return Result(Flush(file));
}

bool WriteTextLine(TextFile& file, std::string_view line) {
  if (!Writing(file)) return Result(dos::dos_error::kFileNotOpen);
  file.buffer.append(line);
  return WriteText(file, "\r\n");
}

void CloseTextFile(TextFile& file) {
  if (file.use == TextFile::Use::Replacement) {
    Reset(file);
    return;
  }
  const std::uint16_t flushed = Flush(file);
  // The file is closed even after a failed flush, and the flush error is then the one reported.
  const std::uint16_t closed = file.file.close();
  file.use = TextFile::Use::Closed;
  file.buffer.clear();
  file.position = 0;
  Result(flushed != dos::dos_error::kNone ? flushed : closed);
}

bool BackupToOld(std::string_view name) {
  const std::string directory = dos::DirectoryOf(name);
  std::string baseName(name.substr(directory.size()));
  // Searched in the base name alone, so a dot in a directory name does no harm. Only the last
  // extension goes: "A.B.C" becomes "A.B.OLD".
  const std::size_t dot = baseName.rfind('.');
  if (dot != std::string::npos) baseName.erase(dot);
  const std::string backup = dos::CutFileName(directory + baseName + ".OLD");
  const std::string original = dos::CutFileName(name);
  std::uint16_t code = dos::dos_error::kNone;
  // The older backup goes first because a DOS rename does not replace an existing file. The last
  // step that ran decides the result.
  if (dos::FileExists(backup)) code = dos::EraseFile(backup);
  if (dos::FileExists(original)) code = dos::RenameFile(original, backup);
  return Result(code);
}
