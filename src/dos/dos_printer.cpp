#include "dos/dos_printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <sys/stat.h>

#include "dos/dos_files.h"
#include "dos/file_replacement.h"
#include "dos/program_path.h"
#include "text/cp437.h"

extern char** environ;

namespace dos {
namespace {

constexpr std::string_view kPrinterVariable = "KLOPF_PRINTER";
constexpr std::string_view kDefaultPrinterFile = "LPT1.TXT";
constexpr char kPipeMark = '|';
constexpr std::string_view kPrinterTempFileName = "~lpt1.tmp";

// A printer destination that is not a regular file (and exists): a device written directly.
bool IsDevice(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// The content of a file that exists; false when it exists and cannot be read.
bool ReadExisting(const std::string& dosName, std::string& content) {
  content.clear();
  if (!FileExists(dosName)) return true;
  DosFile file;
  if (file.open(dosName, DosFile::Mode::Read) != dos_error::kNone) return false;
  char buffer[4096];
  for (;;) {
    std::size_t got = 0;
    if (file.read(buffer, sizeof buffer, got) != dos_error::kNone) return false;
    if (got == 0) return true;
    content.append(buffer, got);
  }
}

// Starts `/bin/sh -c command` with its input from a new pipe, its output and errors to
// /dev/null; gives the pipe's write end, or -1.
int StartCommand(const std::string& command, pid_t& pid) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  const int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (spawned != 0) {
    ::close(ends[1]);
    pid = -1;
    return -1;
  }
  return ends[1];
}

}  // namespace

std::string DosPrinter::destination() {
  const char* value = std::getenv(std::string(kPrinterVariable).c_str());
  if (value != nullptr && *value != '\0') return value;
  return cp437::toUtf8(ProgramDir() + std::string(kDefaultPrinterFile));
}

DosPrinter::~DosPrinter() { close(); }

bool DosPrinter::open() {
  close();
  const std::string target = destination();
  if (!target.empty() && target[0] == kPipeMark) {
    // A command that has ended gives a write error, not the signal that would end the program.
    savedPipeSignal_ = std::signal(SIGPIPE, SIG_IGN);
    pipeSignalIgnored_ = true;
    fd_ = StartCommand(target.substr(1), command_);
  } else if (IsDevice(target)) {
    fd_ = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  } else {
    file_ = cp437::fromUtf8(target);
    printout_.clear();
    if (!ReadExisting(file_, printout_)) file_.clear();  // the old printouts would be lost
    return !file_.empty();
  }
  if (fd_ < 0) close();
  return fd_ >= 0;
}

bool DosPrinter::write(std::string_view bytes) {
  if (!file_.empty()) {
    printout_.append(bytes);
    return true;
  }
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool DosPrinter::close() {
  bool ok = true;
  if (!file_.empty()) {
    ok = ReplaceFileContent(file_, printout_, kPrinterTempFileName) == dos_error::kNone;
    file_.clear();
    printout_.clear();
  }
  if (fd_ >= 0) ok = ::close(fd_) == 0;
  fd_ = -1;
  if (command_ > 0) {
    int status = 0;
    while (::waitpid(command_, &status, 0) < 0 && errno == EINTR) {
    }
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    command_ = -1;
  }
  if (pipeSignalIgnored_) {
    std::signal(SIGPIPE, savedPipeSignal_);
    pipeSignalIgnored_ = false;
  }
  return ok;
}

}  // namespace dos
