#include "output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "host/process/symbolic_links.h"
#include "render_options.h"

namespace {

std::vector<OutputFile*>& Uncommitted() {
  static std::vector<OutputFile*> outputs;
  return outputs;
}

// Keeps the slash, so a name can be appended: "out/a.wav" gives "out/", and "a.wav" gives an empty
// string.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kTemporaryLetters = 6;

// ".NAME." beside the file, before the letters that make it a name of its own.
std::string TemporaryPrefixFor(const std::string& path) { return "." + path.substr(DirectoryOf(path).size()) + "."; }

// ".NAME.XXXXXX" beside the file: hidden, and not a name the user gave.
std::string TemporaryNameFor(const std::string& path) {
  static std::minstd_rand random{std::random_device{}()};
  std::string name = DirectoryOf(path) + TemporaryPrefixFor(path);
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) name += kLetters[random() % kLetters.size()];
  return name;
}

bool IsTemporaryNameOf(const std::string& name, const std::string& prefix) {
  return name.size() == prefix.size() + kTemporaryLetters && name.compare(0, prefix.size(), prefix) == 0 &&
         name.find_first_not_of(kLetters, prefix.size()) == std::string::npos;
}

// Only a SIGKILL (or a crash) leaves a render's temporary file; the next render of the same
// output removes what such a render left. A render that is still writing holds a lock on its
// file, so its file stays.
void RemoveLeftoversOf(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  const std::string prefix = TemporaryPrefixFor(path);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory.empty() ? "." : directory, error)) {
    const std::string name = entry.path().filename().string();
    if (!IsTemporaryNameOf(name, prefix)) continue;
    const std::string leftover = directory + name;
    const int fd = ::open(leftover.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(leftover.c_str());
    }
    ::close(fd);
  }
}

unsigned NewFileMode() {
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
  // 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string target) : name_(target == "-" ? "standard output" : target) {
  auto fail = [this](const std::string& why) { return RenderError("cannot write " + name_ + ": " + why); };
  if (target == "-") {
    if (::isatty(STDOUT_FILENO) == 1) throw fail("it is a terminal");
    // A duplicate numbered 3 or higher, so closing it leaves standard output itself open.
    fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0) throw fail(std::strerror(errno));
    return;
  }
  // The rename must replace the file a link points to, not the link.
  real_ = host::FollowSymbolicLinks(target);
  struct stat info {};
  if (::stat(real_.c_str(), &info) != 0) {
    if (errno != ENOENT) throw fail(std::strerror(errno));
    mode_ = NewFileMode();
    openTemporary();
    return;
  }
  if (S_ISDIR(info.st_mode)) throw fail("it is a directory");
  if (S_ISREG(info.st_mode)) {
    // The replaced file's permission bits are carried over to the new one.
    mode_ = info.st_mode & 07777;
    openTemporary();
    return;
  }
  // A device or a pipe takes the output as it comes; it is never replaced.
  fd_ = ::open(real_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) throw fail(std::strerror(errno));
}

void OutputFile::openTemporary() {
  RemoveLeftoversOf(real_);
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts && fd_ < 0; ++attempt) {
    const std::string path = TemporaryNameFor(real_);
    // Guarded before it exists, so that no ending signal finds it unguarded.
    auto removal = std::make_unique<host::TemporaryFileRemoval>(path);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EEXIST) throw RenderError("cannot write " + name_ + ": " + std::strerror(errno));
    if (fd_ >= 0) {
      temporary_ = path;
      removal_ = std::move(removal);
    }
  }
  if (fd_ < 0) throw RenderError("cannot write " + name_ + ": no free temporary name");
  // Held on a descriptor of its own, as the sink closes the one it is given before commit().
  // Without it (no descriptor left) the render goes on; only a render of the same output that
  // starts meanwhile could then take the file for a leftover.
  lock_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 3);
  if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
  Uncommitted().push_back(this);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (replaces() && !committed_) ::unlink(temporary_.c_str());
  if (lock_ >= 0) ::close(lock_);
  removal_.reset();
  auto& list = Uncommitted();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Leaves -1 behind, so the destructor does not close a descriptor that now belongs to the caller.
int OutputFile::takeDescriptor() { return std::exchange(fd_, -1); }

void OutputFile::commit() {
  if (!replaces() || committed_) return;
  // On the disk before it takes the target's name, so that a crash leaves the old or the new.
  const int fd = ::open(temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  const bool flushed = fd >= 0 && ::fchmod(fd, mode_) == 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!flushed || ::rename(temporary_.c_str(), real_.c_str()) != 0) {
    throw RenderError("cannot write " + name_ + ": " + std::strerror(errno));
  }
  committed_ = true;
  removal_.reset();
  if (lock_ >= 0) ::close(std::exchange(lock_, -1));
  const std::string directory = DirectoryOf(real_);
  if (const int dir = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void OutputFile::RemoveAllUncommitted() {
  for (OutputFile* output : Uncommitted()) {
    // Committed outputs stay listed until they are destroyed, hence the test. Only the names are
    // removed; descriptors and the list are left alone.
    if (!output->committed_) ::unlink(output->temporary_.c_str());
  }
}
