#include "host/terminal/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "host/process/ending_signals.h"
#include "host/process/output_finishers.h"
#include "host/terminal/pc_key_codes.h"
#include "host/process/signal_pass_on.h"

// term.h defines macros with everyday names (lines, columns ...): it comes last, and only here.
#include <curses.h>
#include <term.h>

namespace host {
namespace {

constexpr const char* kMouseOn = "\x1b[?1002h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1002l";
constexpr const char* kKeypadApplication = "\x1b=";
constexpr const char* kKeypadNumeric = "\x1b>";
// xterm sends Alt with a key as ESC and the key (its metaSendsEscape), its former setting saved.
constexpr const char* kAltAsEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr const char* kAltAsEscapeOff = "\x1b[?1036r";

// What the signal handler needs to put the terminal back, set up before it is armed.
struct Restore {
  int inFd = -1, outFd = -1;
  termios saved{};
  char bytes[512]{};
  std::size_t length = 0;
  // The host messages' log while the terminal is held: fd 2 points to it, `stderrFd` is the
  // standard error from before; -1 when standard error was left alone.
  int logFd = -1, stderrFd = -1;
  char logPath[4096]{};  // "" for a log without a name
};
Restore restore;
std::atomic<bool> held{false};   // a session exists
std::atomic<bool> armed{false};  // the terminal is not yet given back
std::atomic<bool> logOpen{false};
struct sigaction previous[NSIG];
bool handled[NSIG];
struct sigaction previousWinch;
int resizePipe[2] = {-1, -1};

void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: write(2) and tcsetattr(3) only.
void restoreTerminal() {
  if (!armed.exchange(false)) return;
  writeAll(restore.outFd, restore.bytes, restore.length);
  tcsetattr(restore.inFd, TCSANOW, &restore.saved);  // never waits on a terminal that does not read
}

// Async-signal-safe: standard error back where it was, and what the log took meanwhile written
// there; an empty log file is removed again.
void releaseLog() {
  if (!logOpen.exchange(false)) return;
  dup2(restore.stderrFd, STDERR_FILENO);
  char bytes[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(restore.logFd, bytes, sizeof bytes, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    writeAll(STDERR_FILENO, bytes, static_cast<std::size_t>(n));
    at += n;
  }
  if (at == 0 && restore.logPath[0] != '\0') unlink(restore.logPath);
  close(restore.logFd);
  close(restore.stderrFd);
  restore.logFd = restore.stderrFd = -1;
}

// Everything a signal that ends the program does before it takes its course.
void endingSequence() {
  restoreTerminal();
  releaseLog();
  EndOutputs();
}

void onEndingSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  endingSequence();
  PassSignalOn(signal, info, context, previous[signal]);
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(resizePipe[1], &byte, 1);
  errno = savedErrno;
}

std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

ColorDepth depthFromEnvironment(bool haveTerminfo) {
  const std::string klopf = environment("KLOPF_COLORS");
  if (klopf == "8") return ColorDepth::Ansi8;
  if (klopf == "16") return ColorDepth::Ansi16;
  if (klopf == "256") return ColorDepth::Xterm256;
  if (klopf == "truecolor" || klopf == "24bit") return ColorDepth::TrueColor;
  const std::string announced = environment("COLORTERM");
  if (announced == "truecolor" || announced == "24bit") return ColorDepth::TrueColor;
  const int colours = haveTerminfo ? tigetnum("colors") : 16;
  if (colours >= 0x1000000) return ColorDepth::TrueColor;
  if (colours >= 256) return ColorDepth::Xterm256;
  if (colours >= 16) return ColorDepth::Ansi16;
  return ColorDepth::Ansi8;
}

const char* depthName(ColorDepth depth) {
  switch (depth) {
    case ColorDepth::Ansi8: return "8";
    case ColorDepth::Ansi16: return "16";
    case ColorDepth::Xterm256: return "256";
    case ColorDepth::TrueColor: return "truecolor";
  }
  return "16";
}

std::vector<std::pair<std::string, std::uint16_t>> keyCapabilities() {
  using pc_keys::Modifier;
  using pc_keys::SpecialKey;
  struct Named {
    const char* name;
    std::uint16_t code;
  };
  std::vector<Named> names = {
      {"kcuu1", pc_keys::kUp},       {"kcud1", pc_keys::kDown},      {"kcub1", pc_keys::kLeft},
      {"kcuf1", pc_keys::kRight},    {"khome", pc_keys::kHome},      {"kend", pc_keys::kEnd},
      {"kpp", pc_keys::kPageUp},     {"knp", pc_keys::kPageDown},    {"kich1", pc_keys::kInsert},
      {"kdch1", pc_keys::kDelete},   {"kcbt", pc_keys::kShiftTab},   {"kLFT5", pc_keys::kCtrlLeft},
      {"kRIT5", pc_keys::kCtrlRight},
  };
  static const char* const kFunctionKeys[] = {"kf1", "kf2", "kf3", "kf4", "kf5", "kf6",
                                              "kf7", "kf8", "kf9", "kf10", "kf11", "kf12"};
  for (int i = 0; i < 12; ++i) {
    names.push_back({kFunctionKeys[i],
                     pc_keys::specialKeyCode(static_cast<SpecialKey>(static_cast<int>(SpecialKey::F1) + i),
                                             Modifier::None)});
  }
  std::vector<std::pair<std::string, std::uint16_t>> keys;
  for (const Named& n : names) {
    std::string bytes = capability(n.name);
    if (bytes.size() > 1 && bytes[0] == '\x1b') keys.emplace_back(std::move(bytes), n.code);
  }
  return keys;
}

// The log file, created anew and never through a link; a log without a name when that fails,
// so that the messages are still shown after the display.
// `named` becomes its absolute name (the program may change its directory), or "".
int openLog(const std::string& given, std::string& named) {
  named.clear();
  std::error_code error;
  const std::string path = given.empty() ? given : std::filesystem::absolute(given, error).string();
  if (!path.empty() && path.size() < sizeof restore.logPath) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat info {};
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      named = path;
      return fd;
    }
    if (fd >= 0) close(fd);
  }
  return memfd_create("klopf-log", MFD_CLOEXEC);
}

}  // namespace

std::string TerminalSession::unsuitable(int outFd) {
  const std::string term = environment("TERM");
  if (term == "dumb") return "the terminal (TERM=dumb) cannot place the cursor";
  int error = 0;
  if (setupterm(nullptr, outFd, &error) != OK) return {};  // unknown to terminfo: ANSI sequences are tried
  const bool addressable = !capability("cup").empty();
  del_curterm(cur_term);
  if (!addressable) return "the terminal (TERM=" + term + ") cannot place the cursor";
  return {};
}

TerminalSession::TerminalSession(int inFd, int outFd, const std::string& logPath) : inFd_(inFd), outFd_(outFd) {
  if (!isatty(inFd) || !isatty(outFd)) throw std::runtime_error("not a terminal");
  termios saved{};
  if (tcgetattr(inFd, &saved) != 0) throw std::runtime_error("cannot read the terminal's settings");
  if (held.exchange(true)) throw std::runtime_error("the terminal is already held");
  if (pipe2(resizePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    held = false;
    throw std::runtime_error("cannot make a pipe");
  }

  int error = 0;
  const bool haveTerminfo = setupterm(nullptr, outFd, &error) == OK;
  std::string enter = haveTerminfo ? capability("smcup") : "\x1b[?1049h";
  std::string leave = haveTerminfo ? capability("rmcup") : "\x1b[?1049l";
  const std::string keypadOn = haveTerminfo ? capability("smkx") : "";
  const std::string keypadOff = haveTerminfo ? capability("rmkx") : "";
  depth_ = depthFromEnvironment(haveTerminfo);
  if (haveTerminfo) {
    keys_ = keyCapabilities();
    del_curterm(cur_term);
  }
  std::string notice;
  const std::string chosen = environment("KLOPF_COLORS");
  if (!chosen.empty() && chosen != depthName(depth_) && chosen != "24bit") {
    notice = "klopf: KLOPF_COLORS \"" + chosen + "\" is none of 8, 16, 256, truecolor; using " +
                       depthName(depth_) + " colours as the terminal reports\n";
  }

  const std::string back =
      std::string("\x1b[0m\x1b[?25h") + kMouseOff + kAltAsEscapeOff + keypadOff + kKeypadNumeric + leave;
  restore.inFd = inFd;
  restore.outFd = outFd;
  restore.saved = saved;
  restore.length = std::min(back.size(), sizeof restore.bytes);
  std::memcpy(restore.bytes, back.data(), restore.length);

  // Nothing but the display writes to the terminal while it is held: host messages go to the log.
  if (!logPath.empty() && isatty(STDERR_FILENO)) {
    std::string named;
    const int log = openLog(logPath, named);
    const int before = log >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    if (before >= 0 && dup2(log, STDERR_FILENO) >= 0) {
      restore.logFd = log;
      restore.stderrFd = before;
      std::memset(restore.logPath, 0, sizeof restore.logPath);
      std::memcpy(restore.logPath, named.data(), named.size());
      logOpen = true;
    } else {
      if (log >= 0) close(log);
      if (before >= 0) close(before);
    }
  }
  writeAll(STDERR_FILENO, notice.data(), notice.size());

  struct sigaction action {};
  action.sa_sigaction = &onEndingSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int s = 1; s < NSIG; ++s) handled[s] = false;
  auto take = [&](int s) {
    sigaction(s, nullptr, &previous[s]);
    handled[s] = previous[s].sa_handler != SIG_IGN;  // an ignored signal (nohup) stays ignored
    if (handled[s]) sigaction(s, &action, nullptr);
  };
  for (int s : EndingSignals()) take(s);
  struct sigaction resize {};
  resize.sa_handler = &onResize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, &previousWinch);

  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  armed = true;
  tcsetattr(inFd, TCSADRAIN, &raw);
  write(enter + keypadOn + kKeypadApplication + kAltAsEscapeOn + kMouseOn + "\x1b[?25l\x1b[0m\x1b[2J");
}

TerminalSession::~TerminalSession() {
  restoreTerminal();
  releaseLog();
  for (int s = 1; s < NSIG; ++s) {
    if (handled[s]) sigaction(s, &previous[s], nullptr);
    handled[s] = false;
  }
  sigaction(SIGWINCH, &previousWinch, nullptr);
  close(resizePipe[0]);
  close(resizePipe[1]);
  resizePipe[0] = resizePipe[1] = -1;
  held = false;
}

int TerminalSession::resizeFd() const { return resizePipe[0]; }

void TerminalSession::takeResize() const {
  char bytes[64];
  while (::read(resizePipe[0], bytes, sizeof bytes) > 0) {
  }
}

std::pair<int, int> TerminalSession::size() const {
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return {80, 25};
  return {ws.ws_col, ws.ws_row};
}

void TerminalSession::write(std::string_view bytes) const { writeAll(outFd_, bytes.data(), bytes.size()); }

void TerminalSession::giveBack(std::string_view lastText) const {
  restoreTerminal();
  write(lastText);
  releaseLog();
}

void TerminalSession::endOnHangup() const {
  endingSequence();
  ::signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);  // where the signal is blocked in this thread
}

}  // namespace host
