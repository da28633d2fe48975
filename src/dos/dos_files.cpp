#include "dos/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "host/cp437.h"

namespace dos {
namespace {

std::uint16_t DosErrorOf(int error) {
  switch (error) {
    case 0: return dos_error::kNone;
    case ENOENT: return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos_error::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ENOTEMPTY: return dos_error::kAccessDenied;
    case EBADF: return dos_error::kInvalidHandle;
    case ENOMEM: return dos_error::kInsufficientMemory;
    case EXDEV: return dos_error::kNotSameDevice;
    case EROFS: return dos_error::kWriteProtected;
    case EEXIST: return dos_error::kFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos_error::kDiskWriteError;
    case EIO: return dos_error::kGeneralFailure;
    default: return dos_error::kGeneralFailure;
  }
}

// A missing file whose directory is missing too is a missing path, as DOS tells them apart.
std::uint16_t NotFoundError(const std::string& hostPath) {
  const std::string directory = DirectoryOf(hostPath);
  struct stat info {};
  if (!directory.empty() && ::stat(directory.c_str(), &info) != 0) return dos_error::kPathNotFound;
  return dos_error::kFileNotFound;
}

std::uint16_t LastError(const std::string& hostPath) {
  return errno == ENOENT ? NotFoundError(hostPath) : DosErrorOf(errno);
}

bool Exists(const std::string& hostPath) {
  struct stat info {};
  return ::lstat(hostPath.c_str(), &info) == 0;
}

// Links followed before a chain counts as a loop, as the kernel counts them.
constexpr int kMaxLinkDepth = 40;

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// The spelling of `component` that exists in `directory`, or the component itself.
std::string MatchInDirectory(const std::string& directory, const std::string& component) {
  if (component == "." || component == ".." || Exists(directory + component)) return component;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return component;
  std::string match = component;
  while (const dirent* entry = ::readdir(dir)) {
    if (SameIgnoringCase(entry->d_name, component)) {
      match = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return match;
}

// fsync of the directory that holds `hostPath`, so that a rename in it is on the disk.
void SyncDirectoryOf(const std::string& hostPath) {
  const std::string directory = DirectoryOf(hostPath);
  const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string CutFileName(std::string_view name) {
  return std::string(name.substr(0, kMaxFileNameLength));
}

std::string DirectoryOf(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\:");
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

std::string HostPath(std::string_view dosName) {
  std::string name = cp437::toUtf8(dosName);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  // A drive letter has no meaning on this host: "C:\KLOPF" is "/KLOPF", "C:name" is "name".
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.erase(0, 2);
  }
  std::string path = (!name.empty() && name[0] == '/') ? "/" : "";
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string component = name.substr(start, end - start);
    if (!component.empty()) {
      path += MatchInDirectory(path, component);
      if (end < name.size()) path += '/';
    }
    start = end + 1;
  }
  return path;
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  return Exists(HostPath(name));
}

std::uint16_t RenameFile(std::string_view from, std::string_view to) {
  const std::string source = HostPath(from);
  const std::string target = HostPath(to);
  if (!Exists(source)) return NotFoundError(source);
  if (Exists(target)) return dos_error::kAccessDenied;  // DOS refuses to rename over a file
  if (::rename(source.c_str(), target.c_str()) != 0) return LastError(target);
  return dos_error::kNone;
}

std::uint16_t LinkFile(std::string_view existing, std::string_view name) {
  const std::string source = HostPath(existing);
  const std::string target = HostPath(name);
  if (::link(source.c_str(), target.c_str()) != 0) return LastError(target);
  SyncDirectoryOf(target);
  return dos_error::kNone;
}

std::uint16_t EraseFile(std::string_view name) {
  const std::string path = HostPath(name);
  if (::unlink(path.c_str()) != 0) return LastError(path);
  return dos_error::kNone;
}

std::string LinkTarget(std::string_view name) {
  std::string path = HostPath(name);
  bool followed = false;
  for (int depth = 0; depth < kMaxLinkDepth; ++depth, followed = true) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) break;
    const std::string link(target.data(), static_cast<std::size_t>(length));
    path = link[0] == '/' ? link : DirectoryOf(path) + link;
  }
  return followed ? cp437::fromUtf8(path) : std::string(name);
}

std::uint16_t ReplaceFile(std::string_view replacement, std::string_view target) {
  const std::string source = HostPath(replacement);
  const std::string destination = HostPath(target);
  const int fd = ::open(source.c_str(), O_RDONLY);
  if (fd < 0) return LastError(source);
  if (struct stat old {}; ::stat(destination.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
    const int modeError = errno;
    ::close(fd);
    return DosErrorOf(modeError);
  }
  const bool synced = ::fsync(fd) == 0;
  const int syncError = errno;
  ::close(fd);
  if (!synced) return DosErrorOf(syncError);
  if (::rename(source.c_str(), destination.c_str()) != 0) return LastError(destination);
  SyncDirectoryOf(destination);
  return dos_error::kNone;
}

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

DosFile::~DosFile() { close(); }

DosFile::DosFile(DosFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::uint16_t DosFile::open(std::string_view name, Mode mode) {
  close();
  if (name.empty()) return dos_error::kFileNotFound;
  const std::string path = HostPath(name);
  int flags = O_RDONLY;
  if (mode == Mode::CreateWrite) flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (mode == Mode::Append) flags = O_WRONLY | O_APPEND;
  fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd_ < 0) return LastError(path);
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    close();
    return dos_error::kAccessDenied;
  }
  return dos_error::kNone;
}

std::uint16_t DosFile::read(char* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return dos_error::kInvalidHandle;
  for (;;) {
    const ssize_t n = ::read(fd_, data, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return dos_error::kNone;
    }
    if (errno != EINTR) return errno == EIO ? dos_error::kReadFault : DosErrorOf(errno);
  }
}

std::uint16_t DosFile::write(const char* data, std::size_t size) {
  if (fd_ < 0) return dos_error::kInvalidHandle;
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EIO ? dos_error::kWriteFault : DosErrorOf(errno);
    }
    if (n == 0) return dos_error::kDiskWriteError;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return dos_error::kNone;
}

std::uint16_t DosFile::seek(std::uint32_t offset) {
  if (fd_ < 0) return dos_error::kInvalidHandle;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return DosErrorOf(errno);
  return dos_error::kNone;
}

std::uint16_t DosFile::close() {
  if (fd_ < 0) return dos_error::kNone;
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 ? dos_error::kNone : DosErrorOf(errno);
}

}  // namespace dos
