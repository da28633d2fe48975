#pragma once
// The one way a stored file (bars, songs, settings, printed and rendered outputs) is written:
// the new version goes into a temporary file beside the real file and takes the real file's
// place in one rename, so that at any moment the old file or the new one is there in full.
//
//   dos::FileReplacement replacement;
//   std::uint16_t code = replacement.begin("SONGS\\ROCK.SNG");
//   if (code == dos::dos_error::kNone) code = replacement.write(data, size);
//   if (code == dos::dos_error::kNone) code = replacement.commit();
//   // on any failure the old file is unchanged and no temporary file is left
//
// begin() follows the target's symbolic links: a link's target is replaced in its own
// directory and the link stays a link. A target that is not a regular file, or that is
// read-only (no write permission for its owner, or none for this process), is refused with
// kAccessDenied, as DOS refuses to write a read-only file. The temporary file is created new
// and exclusively, never through an existing link; an entry of its name that a crashed run
// left (a file or a link, never a directory) is removed first. It takes the old file's mode
// and, where the system allows it, its owner; a new file gets the usual mode of a new file.
// commit() flushes the data to the disk, closes the file, renames it over the target and
// flushes the directory. A failure at any step, and a replacement dropped without commit(),
// removes the temporary file, and so does every signal that ends the program while the
// replacement is open (only a SIGKILL can leave it; the next replacement of the file clears it).
//
// Every result is a DOS error code (0 = success); a full disk or a file size limit gives
// kDiskWriteError.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "host/process/output_finishers.h"

namespace dos {

// The steps of a replacement, in their order, for a test's fault seam.
enum class ReplacementStep { CreateTemporary, Write, FlushData, Close, Rename, FlushDirectory };

// Called before each step; a result other than kNone makes that step fail with that code.
// A test may also end the process there to see what a crash at that step leaves.
using ReplacementFault = std::function<std::uint16_t(ReplacementStep)>;
void SetReplacementFault(ReplacementFault fault);

// The temporary name of a target when the writer names none: "~", the base name up to its
// first dot (at most 7 characters) and ".tmp" ("klopf.ini" gives "~klopf.tmp").
std::string DefaultTemporaryName(std::string_view target);

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // drops an uncommitted replacement
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts a new version of the DOS name `target`, written into `temporaryName` (a bare file
  // name; empty: DefaultTemporaryName) in the real file's directory. Drops one begun before.
  std::uint16_t begin(std::string_view target, std::string_view temporaryName = {});
  bool isOpen() const { return fd_ >= 0; }
  // Writes all bytes or reports why not.
  std::uint16_t write(const char* data, std::size_t size);
  // Puts the new version in the target's place (see above); afterwards nothing is open.
  std::uint16_t commit();
  // Removes the temporary file; the target stays as it was.
  void abandon();

  // The host paths of the temporary file and of the file it replaces, while open.
  const std::string& temporaryPath() const { return temporaryPath_; }
  const std::string& targetPath() const { return targetPath_; }

 private:
  std::uint16_t fail(std::uint16_t code);

  int fd_ = -1;
  std::string temporaryPath_;
  std::string targetPath_;
  std::unique_ptr<host::TemporaryFileRemoval> removal_;  // while the temporary file may exist
};

// The whole new content of a stored file, written through a FileReplacement.
std::uint16_t ReplaceFileContent(std::string_view target, std::string_view content, std::string_view temporaryName = {});

}  // namespace dos
