#pragma once
// The DOS file services: open, create, read, write, seek, close, rename, erase and the
// directory search for presence, with DOS names and DOS error codes.
//
// A DOS name may use backslashes and any letter case: each path component that does not exist
// in the exact spelling is matched case-insensitively against its directory (as a DOS user
// expects), and CP437 letters become the host's UTF-8. A bare name means the current directory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// DOS error codes as the file services report them (0 = success).
namespace dos_error {
constexpr std::uint16_t kNone = 0;
constexpr std::uint16_t kFileNotFound = 2;
constexpr std::uint16_t kPathNotFound = 3;
constexpr std::uint16_t kTooManyOpenFiles = 4;
constexpr std::uint16_t kAccessDenied = 5;
constexpr std::uint16_t kInvalidHandle = 6;
constexpr std::uint16_t kInsufficientMemory = 8;
constexpr std::uint16_t kNotSameDevice = 17;
constexpr std::uint16_t kWriteProtected = 19;
constexpr std::uint16_t kWriteFault = 29;
constexpr std::uint16_t kReadFault = 30;
constexpr std::uint16_t kGeneralFailure = 31;
constexpr std::uint16_t kFileExists = 80;
// The run-time codes of a full disk and of wrong use of a file, where DOS has none.
constexpr std::uint16_t kDiskWriteError = 101;
constexpr std::uint16_t kFileNotOpen = 103;
}  // namespace dos_error

// The DOS error code of a host error number.
std::uint16_t DosError(int hostError);

// Writes all bytes to an open host file descriptor or reports why not (a full disk or a file
// size limit gives kDiskWriteError, a device error kWriteFault).
std::uint16_t WriteToHandle(int fd, const char* data, std::size_t size);

// The longest file name the program keeps.
constexpr std::size_t kMaxFileNameLength = 79;

// The name cut to kMaxFileNameLength characters.
std::string CutFileName(std::string_view name);

// The host path of a DOS name (see above). Components that exist in no spelling are kept as
// given, so that a new file is created under the name the user typed.
std::string HostPath(std::string_view dosName);

// The directory part of a name with its trailing separator ("" for a bare name).
std::string DirectoryOf(std::string_view name);

// Directory search for presence with every attribute: files and directories alike.
bool FileExists(std::string_view name);

// For a reader that runs beside the program's directory (klopf-render of an installed klopf):
// a relative name that is not in the current directory is read from `hostDirectory` when it
// is there (DosFile in Read mode, FileExists). Empty, as for the program: none.
void SetReadFallbackDirectory(std::string hostDirectory);

// Renames a file (DOS function 56h); the target must not exist.
std::uint16_t RenameFile(std::string_view from, std::string_view to);
// Erases a file (DOS function 41h).
std::uint16_t EraseFile(std::string_view name);
// Puts the written file `replacement` in the place of `target` (which may or may not exist)
// in one rename, by the rules of dos::FileReplacement (dos/file_replacement.h): the target's
// links followed, a read-only or irregular target refused, its mode and owner kept, the data
// and the directory flushed. On any failure `target` is unchanged and `replacement` removed.
// The replacement should lie in the target's directory; a new writer uses FileReplacement,
// which also creates the temporary file safely.
std::uint16_t ReplaceFile(std::string_view replacement, std::string_view target);

// An open DOS file handle; closed when it goes.
class DosFile {
 public:
  // Stored files are written through dos::FileReplacement, never changed in place.
  enum class Mode { Read, CreateWrite };

  DosFile() = default;
  ~DosFile();
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Opens the file (Read: an existing regular file, read only, anything else is kAccessDenied;
  // CreateWrite: created or truncated). Closes a file open before.
  std::uint16_t open(std::string_view name, Mode mode);
  bool isOpen() const { return fd_ >= 0; }
  // Reads up to `size` bytes; `got` is 0 at the end of the file.
  std::uint16_t read(char* data, std::size_t size, std::size_t& got);
  // Writes all bytes or reports why not (a full disk gives kDiskWriteError).
  std::uint16_t write(const char* data, std::size_t size);
  // Moves to `offset` from the start of the file (DOS function 42h, method 0).
  std::uint16_t seek(std::uint32_t offset);
  std::uint16_t close();

 private:
  int fd_ = -1;
};

}  // namespace dos
