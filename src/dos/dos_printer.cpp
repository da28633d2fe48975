#include "dos/dos_printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "dos/dos_files.h"
#include "dos/program_path.h"

extern char** environ;

namespace dos {
namespace {

constexpr std::string_view kPrinterVariable = "KLOPF_PRINTER";
constexpr std::string_view kDefaultPrinterFile = "LPT1.TXT";
constexpr char kPipeMark = '|';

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
  return HostPath(ProgramDir() + std::string(kDefaultPrinterFile));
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
  } else {
    fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  if (fd_ < 0) close();
  return fd_ >= 0;
}

bool DosPrinter::write(std::string_view bytes) {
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
