#include "dos/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "text/cp437.h"

namespace dos {

std::uint16_t DosError(int error) {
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

namespace {

// A missing file whose directory is missing too is a missing path, as DOS tells them apart.
std::uint16_t NotFoundError(const std::string& hostPath) {
  const std::string directory = DirectoryOf(hostPath);
  struct stat info {};
  if (!directory.empty() && ::stat(directory.c_str(), &info) != 0) return dos_error::kPathNotFound;
  return dos_error::kFileNotFound;
}

std::uint16_t LastError(const std::string& hostPath) {
  return errno == ENOENT ? NotFoundError(hostPath) : DosError(errno);
}

bool Exists(const std::string& hostPath) {
  struct stat info {};
  return ::lstat(hostPath.c_str(), &info) == 0;
}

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

}  // namespace

std::string CutFileName(std::string_view name) {
  return std::string(name.substr(0, kMaxFileNameLength));
}

std::string DirectoryOf(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\:");
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

namespace {

std::string readFallback;  // see SetReadFallbackDirectory

// The host path of the host-spelt `name` (slashes, no drive), each component matched in the
// directory before it, from `path` on.
std::string ResolveFrom(std::string path, const std::string& name) {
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

// A DOS name in the host's spelling: UTF-8, slashes, no drive letter.
std::string HostSpelling(std::string_view dosName) {
  std::string name = cp437::toUtf8(dosName);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  // A drive letter has no meaning on this host: "C:\KLOPF" is "/KLOPF", "C:name" is "name".
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.erase(0, 2);
  }
  return name;
}

// The host path a reader opens: the name's own, or, for a relative name that is not there,
// the one in the fallback directory where it is there.
std::string ReadPath(std::string_view dosName) {
  const std::string name = HostSpelling(dosName);
  const bool absolute = !name.empty() && name[0] == '/';
  const std::string own = ResolveFrom(absolute ? "/" : "", name);
  if (absolute || readFallback.empty() || Exists(own)) return own;
  const std::string fallback = ResolveFrom(readFallback, name);
  return Exists(fallback) ? fallback : own;
}

}  // namespace

void SetReadFallbackDirectory(std::string hostDirectory) {
  if (!hostDirectory.empty() && hostDirectory.back() != '/') hostDirectory += '/';
  readFallback = std::move(hostDirectory);
}

std::string HostPath(std::string_view dosName) {
  const std::string name = HostSpelling(dosName);
  return ResolveFrom(!name.empty() && name[0] == '/' ? "/" : "", name);
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  return Exists(ReadPath(name));
}

std::uint16_t RenameFile(std::string_view from, std::string_view to) {
  const std::string source = HostPath(from);
  const std::string target = HostPath(to);
  if (!Exists(source)) return NotFoundError(source);
  if (Exists(target)) return dos_error::kAccessDenied;  // DOS refuses to rename over a file
  if (::rename(source.c_str(), target.c_str()) != 0) return LastError(target);
  return dos_error::kNone;
}

std::uint16_t EraseFile(std::string_view name) {
  const std::string path = HostPath(name);
  if (::unlink(path.c_str()) != 0) return LastError(path);
  return dos_error::kNone;
}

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
  const std::string path = mode == Mode::Read ? ReadPath(name) : HostPath(name);
  // A reader opens without waiting (a pipe would wait for a writer) and takes only a regular
  // file: a device or a pipe would give data without end or none at all.
  const int flags = mode == Mode::CreateWrite ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY | O_NONBLOCK;
  fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd_ < 0) return LastError(path);
  struct stat info {};
  const bool accepted = ::fstat(fd_, &info) == 0 && (mode == Mode::CreateWrite ? !S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
  if (!accepted || (mode == Mode::Read && ::fcntl(fd_, F_SETFL, 0) != 0)) {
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
    if (errno != EINTR) return errno == EIO ? dos_error::kReadFault : DosError(errno);
  }
}

std::uint16_t DosFile::write(const char* data, std::size_t size) {
  if (fd_ < 0) return dos_error::kInvalidHandle;
  return WriteToHandle(fd_, data, size);
}

std::uint16_t WriteToHandle(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EIO ? dos_error::kWriteFault : DosError(errno);
    }
    if (n == 0) return dos_error::kDiskWriteError;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return dos_error::kNone;
}

std::uint16_t DosFile::seek(std::uint32_t offset) {
  if (fd_ < 0) return dos_error::kInvalidHandle;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return DosError(errno);
  return dos_error::kNone;
}

std::uint16_t DosFile::close() {
  if (fd_ < 0) return dos_error::kNone;
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 ? dos_error::kNone : DosError(errno);
}

}  // namespace dos
