#pragma once
// The text file operations of the bar, song and settings files: buffered DOS text files of
// CP437 lines ending in CR LF. No operation stops the program on an I/O error: each stores the
// result of its last step in LastTextIoResult (0 = success, otherwise the DOS error code), and
// those that give a Boolean give true exactly when that result is 0. Names are cut to 79
// characters.
//
// A stored file is written as a whole new version: OpenTextReplacement, WriteTextLine, then
// CommitTextFile, which puts it in the file's place in one step (dos/file_replacement.h); a
// replacement closed without commit leaves the file as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "dos/file_replacement.h"

// The I/O result of the last text file operation.
extern std::uint16_t LastTextIoResult;

// The longest line the settings and song files read and write.
constexpr std::size_t kTextLineLength = 255;

// A text file variable: closed, open for reading, open for writing, or a new version of a
// stored file being written.
struct TextFile {
  enum class Use { Closed, Input, Output, Replacement };
  dos::DosFile file;
  dos::FileReplacement replacement;
  Use use = Use::Closed;
  std::string buffer;        // characters read ahead, or written and not yet on the disk
  std::size_t position = 0;  // next unread character of an input buffer
  bool lastLineUnended = false;  // the last line read ended at the end of the file, not in CR LF
};

// A directory search for the name with all attributes; does not set LastTextIoResult.
bool TextFileExists(std::string_view name);
// create: the file is created empty (an existing one truncated) for writing; otherwise an
// existing file is opened for reading.
bool OpenTextFile(TextFile& file, std::string_view name, bool create);
// Begins a new version of the stored file `name` for writing, in a temporary file of that name
// (empty: dos::DefaultTemporaryName) beside the real file; a read-only file is refused.
bool OpenTextReplacement(TextFile& file, std::string_view name, std::string_view temporaryName = {});
// Writes out what is buffered and puts the new version in the file's place; on failure the
// file is as it was and no temporary file is left. Afterwards the variable is closed.
bool CommitTextFile(TextFile& file);
// At the physical end of the file, or the next character is Ctrl-Z.
bool TextFileEof(TextFile& file);
// Writes out a write buffer, empties the buffer and moves to `offset` from the file's start.
bool SeekTextFile(TextFile& file, std::uint32_t offset);
// Reads the rest of the line (at most maxLength characters, the others are skipped) and moves
// to the start of the next line; a line ends in CR LF, LF or CR.
bool ReadTextLine(TextFile& file, std::string& line, std::size_t maxLength = kTextLineLength);
// ReadTextLine that also gives every byte of the line, however long, with its line end as the
// file holds it (none at the end of the file or before a Ctrl-Z): for a copy that keeps the
// lines it does not change as they were.
bool ReadRawTextLine(TextFile& file, std::string& line, std::string& raw, std::size_t maxLength = kTextLineLength);
// Everything from the current position to the physical end of the file, a Ctrl-Z and what
// follows it included.
bool ReadRestOfTextFile(TextFile& file, std::string& rest);
// Writes the line and CR LF.
bool WriteTextLine(TextFile& file, std::string_view line);
// Writes the characters as they are, without a line end.
bool WriteText(TextFile& file, std::string_view text);
// Writes out what is buffered and closes the file; LastTextIoResult tells whether all of it
// reached the file. A replacement not committed is dropped, and LastTextIoResult kept.
void CloseTextFile(TextFile& file);
// Gives an existing file the name with the extension ".OLD" in its directory, after erasing an
// older file of that name.
bool BackupToOld(std::string_view name);
