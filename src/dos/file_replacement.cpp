#include "dos/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "host/process/symbolic_links.h"

namespace dos {
namespace {

ReplacementFault theFault;

std::uint16_t Fault(ReplacementStep step) { return theFault ? theFault(step) : dos_error::kNone; }

// The directory part of a host path with its slash ("" for the current directory).
std::string HostDirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) { return path.substr(HostDirectoryOf(path).size()); }

// What a replacement needs to know of the file it replaces.
struct Target {
  std::string path;  // the real file, links followed
  bool exists = false;
  struct stat info {};
};

// Refuses what may not be written: no regular file, or read-only.
std::uint16_t ExamineHostPath(const std::string& path, Target& target) {
  target.path = path;
  target.exists = false;
  if (path.empty()) return dos_error::kFileNotFound;
  if (::stat(path.c_str(), &target.info) != 0) {
    if (errno == ENOENT) return dos_error::kNone;  // a new file
    return DosError(errno);
  }
  target.exists = true;
  if (!S_ISREG(target.info.st_mode)) return dos_error::kAccessDenied;
  const bool readOnly = (target.info.st_mode & S_IWUSR) == 0 || ::access(target.path.c_str(), W_OK) != 0;
  return readOnly ? dos_error::kAccessDenied : dos_error::kNone;
}

// The real file of a DOS name, examined.
std::uint16_t ExamineTarget(std::string_view dosName, Target& target) {
  return ExamineHostPath(host::FollowSymbolicLinks(HostPath(CutFileName(dosName))), target);
}

// The new version takes the old one's mode and, where allowed, its owner (the owner first: a
// change of owner may clear the mode's set-id bits).
std::uint16_t TakeOverModeAndOwner(int fd, const Target& target) {
  if (!target.exists) return dos_error::kNone;
  if (::fchown(fd, target.info.st_uid, target.info.st_gid) != 0) {
    // Only the owner's group may be kept then, if this process is in it.
    (void)!::fchown(fd, static_cast<uid_t>(-1), target.info.st_gid);
  }
  if (::fchmod(fd, target.info.st_mode & 07777) != 0) return DosError(errno);
  return dos_error::kNone;
}

std::uint16_t FlushDirectoryOf(const std::string& path) {
  if (const std::uint16_t code = Fault(ReplacementStep::FlushDirectory)) return code;
  const std::string directory = HostDirectoryOf(path);
  const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosError(errno);
  const bool flushed = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  return flushed ? dos_error::kNone : (error == EIO ? dos_error::kWriteFault : DosError(error));
}

// The end of every replacement: the written file `fd` (the temporary file at `temporary`)
// reaches the disk with the target's mode, is closed and renamed over the target. The file
// descriptor is closed in every case; the temporary file is removed on failure.
std::uint16_t PutInPlace(int fd, const std::string& temporary, const Target& target) {
  struct stat written {};
  std::uint16_t code = ::fstat(fd, &written) == 0 ? dos_error::kNone : DosError(errno);
  if (code == dos_error::kNone) code = TakeOverModeAndOwner(fd, target);
  if (code == dos_error::kNone) code = Fault(ReplacementStep::FlushData);
  if (code == dos_error::kNone && ::fsync(fd) != 0) code = errno == EIO ? dos_error::kWriteFault : DosError(errno);
  const std::uint16_t fault = Fault(ReplacementStep::Close);
  if (::close(fd) != 0 && code == dos_error::kNone) code = errno == EIO ? dos_error::kWriteFault : DosError(errno);
  if (code == dos_error::kNone) code = fault;
  // The name must still be the file written: never rename what another process put there.
  struct stat named {};
  const bool same = ::lstat(temporary.c_str(), &named) == 0 && named.st_dev == written.st_dev && named.st_ino == written.st_ino;
  if (code == dos_error::kNone && !same) code = dos_error::kAccessDenied;
  if (code == dos_error::kNone) code = Fault(ReplacementStep::Rename);
  if (code == dos_error::kNone && ::rename(temporary.c_str(), target.path.c_str()) != 0) code = DosError(errno);
  if (code != dos_error::kNone) {
    if (same) ::unlink(temporary.c_str());
    return code;
  }
  return FlushDirectoryOf(target.path);
}

// Creates the temporary file new and exclusively; a file or link left at its name by a run
// that ended before its rename is removed first, a directory of that name is a failure.
std::uint16_t CreateExclusively(const std::string& path, mode_t mode, int& fd) {
  constexpr int kAttempts = 2;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (const std::uint16_t code = Fault(ReplacementStep::CreateTemporary)) return code;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return dos_error::kNone;
    if (errno != EEXIST || attempt + 1 == kAttempts) break;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return dos_error::kAccessDenied;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return DosError(errno);
  }
  return errno == ENOENT ? dos_error::kPathNotFound : DosError(errno);
}

}  // namespace

void SetReplacementFault(ReplacementFault fault) { theFault = std::move(fault); }

std::string DefaultTemporaryName(std::string_view target) {
  constexpr std::size_t kStemLength = 7;
  std::string base = BaseNameOf(HostPath(target));
  base = base.substr(0, base.find('.'));
  return "~" + base.substr(0, kStemLength) + ".tmp";
}

FileReplacement::~FileReplacement() { abandon(); }

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporaryPath_(std::move(other.temporaryPath_)),
      targetPath_(std::move(other.targetPath_)),
      removal_(std::move(other.removal_)) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    abandon();
    fd_ = std::exchange(other.fd_, -1);
    temporaryPath_ = std::move(other.temporaryPath_);
    targetPath_ = std::move(other.targetPath_);
    removal_ = std::move(other.removal_);
  }
  return *this;
}

std::uint16_t FileReplacement::begin(std::string_view target, std::string_view temporaryName) {
  abandon();
  if (target.empty()) return dos_error::kFileNotFound;
  Target examined;
  if (const std::uint16_t code = ExamineTarget(target, examined)) return code;
  const std::string name = temporaryName.empty() ? DefaultTemporaryName(target) : std::string(temporaryName);
  const std::string temporary = HostDirectoryOf(examined.path) + name;
  // Private until it takes over the old file's mode; a new file gets the usual mode.
  const mode_t mode = examined.exists ? S_IRUSR | S_IWUSR : 0666;
  int fd = -1;
  auto removal = std::make_unique<host::TemporaryFileRemoval>(temporary);
  if (const std::uint16_t code = CreateExclusively(temporary, mode, fd)) return code;
  fd_ = fd;
  removal_ = std::move(removal);
  temporaryPath_ = temporary;
  targetPath_ = examined.path;
  return dos_error::kNone;
}

std::uint16_t FileReplacement::write(const char* data, std::size_t size) {
  if (fd_ < 0) return dos_error::kInvalidHandle;
  if (const std::uint16_t code = Fault(ReplacementStep::Write)) return fail(code);
  if (const std::uint16_t code = WriteToHandle(fd_, data, size)) return fail(code);
  return dos_error::kNone;
}

std::uint16_t FileReplacement::commit() {
  if (fd_ < 0) return dos_error::kInvalidHandle;
  // The target is looked at again: what it is now is what the new version replaces.
  Target target;
  const std::uint16_t examined = ExamineHostPath(targetPath_, target);
  if (examined != dos_error::kNone) return fail(examined);
  const std::uint16_t code = PutInPlace(std::exchange(fd_, -1), temporaryPath_, target);
  removal_.reset();
  temporaryPath_.clear();
  targetPath_.clear();
  return code;
}

void FileReplacement::abandon() {
  if (fd_ < 0) return;
  ::close(std::exchange(fd_, -1));
  ::unlink(temporaryPath_.c_str());
  removal_.reset();
  temporaryPath_.clear();
  targetPath_.clear();
}

std::uint16_t FileReplacement::fail(std::uint16_t code) {
  abandon();
  return code;
}

std::uint16_t ReplaceFileContent(std::string_view target, std::string_view content, std::string_view temporaryName) {
  FileReplacement replacement;
  std::uint16_t code = replacement.begin(target, temporaryName);
  if (code == dos_error::kNone) code = replacement.write(content.data(), content.size());
  if (code == dos_error::kNone) code = replacement.commit();
  return code;
}

std::uint16_t ReplaceFile(std::string_view replacement, std::string_view target) {
  const std::string source = HostPath(replacement);
  const int fd = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? dos_error::kAccessDenied : DosError(errno);
  struct stat info {};
  Target examined;
  std::uint16_t code = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? dos_error::kNone : dos_error::kAccessDenied;
  if (code == dos_error::kNone) code = ExamineTarget(target, examined);
  if (code != dos_error::kNone) {
    ::close(fd);
    ::unlink(source.c_str());
    return code;
  }
  return PutInPlace(fd, source, examined);
}

}  // namespace dos
