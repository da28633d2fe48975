/*
 * Switches a terminal to raw full-screen use and makes sure one prepared byte string and the saved
 * settings can undo that from normal code or from a signal handler. The state is global because a
 * handler can reach no object, which is why only one session may exist at a time. The constructor
 * fills the restore data, installs the handlers, arms the restore and only then changes the
 * terminal. The destructor, giveBack and the ending signals all go through restoreTerminal, which
 * acts once per session. Size changes travel from their handler through a pipe to whoever watches
 * resizeFd.
 */
#include "host/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/pc_key_codes.h"

// term.h defines macros with everyday names (lines, columns ...): it comes last, and only here.
#include <curses.h>
#include <term.h>

namespace host {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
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
  // A fixed buffer, since a signal handler must not allocate memory.
  char bytes[512]{};
  std::size_t length = 0;
};
Restore restore;
std::atomic<bool> held{false};   // a session exists
std::atomic<bool> armed{false};  // the terminal is not yet given back
// Former actions, indexed by signal number; the handler reads its entry, so the entry is filled
// before the handler is installed.
struct sigaction previous[NSIG];
// False for a signal that was ignored: its action was not replaced, so the destructor leaves it
// alone.
bool handled[NSIG];
struct sigaction previousWinch;
int resizePipe[2] = {-1, -1};

// write(2) may take only part of the bytes, so the rest is offered again. A full non-blocking
// terminal is retried at once, without sleeping; other errors drop the remainder silently.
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
  // The exchange lets one caller through, so a destructor that follows giveBack does not send the
  // leaving sequences a second time.
  if (!armed.exchange(false)) return;
  writeAll(restore.outFd, restore.bytes, restore.length);
  tcsetattr(restore.inFd, TCSANOW, &restore.saved);  // never waits on a terminal that does not read
}

void onEndingSignal(int signal, siginfo_t* info, void* context) {
  // The interrupted code may be about to read errno, which the calls below can change.
  const int savedErrno = errno;
  restoreTerminal();
  const struct sigaction& before = previous[signal];
  // The flag tells which of the two handler fields is valid, as they may share storage.
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction != nullptr) before.sa_sigaction(signal, info, context);
  } else if (before.sa_handler == SIG_DFL) {
    ::signal(signal, SIG_DFL);
    raise(signal);  // delivered when this handler returns: the signal's own ending
  } else if (before.sa_handler != SIG_IGN) {
    // If this former handler returns, the program goes on with the terminal already given back.
    before.sa_handler(signal);
  }
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  const char byte = 1;
  // The pipe does not block, so a full one just loses the byte; those already waiting keep
  // resizeFd readable.
  [[maybe_unused]] ssize_t n = ::write(resizePipe[1], &byte, 1);
  errno = savedErrno;
}

std::string capability(const char* name) {
  const char* value = tigetstr(name);
  // terminfo answers null for an absent capability and -1 for a name that is no string capability;
  // neither may be read as text.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// An unknown KLOPF_COLORS value counts as unset. terminfo counts are rounded down to a supported
// depth: 88 colours give Ansi16, and a missing count, which is negative, gives Ansi8.
ColorDepth depthFromEnvironment(bool haveTerminfo) {
  const char* chosen = std::getenv("KLOPF_COLORS");
  const std::string klopf = chosen != nullptr ? chosen : "";
  if (klopf == "8") return ColorDepth::Ansi8;
  if (klopf == "16") return ColorDepth::Ansi16;
  if (klopf == "256") return ColorDepth::Xterm256;
  if (klopf == "truecolor" || klopf == "24bit") return ColorDepth::TrueColor;
  const char* colorterm = std::getenv("COLORTERM");
  const std::string announced = colorterm != nullptr ? colorterm : "";
  if (announced == "truecolor" || announced == "24bit") return ColorDepth::TrueColor;
  const int colours = haveTerminfo ? tigetnum("colors") : 16;
  if (colours >= 0x1000000) return ColorDepth::TrueColor;
  if (colours >= 256) return ColorDepth::Xterm256;
  if (colours >= 16) return ColorDepth::Ansi16;
  return ColorDepth::Ansi8;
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
    // Relies on the function keys being consecutive in SpecialKey: i = 4 pairs kf5 with F1 + 4.
    names.push_back({kFunctionKeys[i],
                     pc_keys::specialKeyCode(static_cast<SpecialKey>(static_cast<int>(SpecialKey::F1) + i),
                                             Modifier::None)});
  }
  std::vector<std::pair<std::string, std::uint16_t>> keys;
  for (const Named& n : names) {
    std::string bytes = capability(n.name);
    // Drops absent keys and single bytes such as 7F, which could not be told from ordinary input.
    if (bytes.size() > 1 && bytes[0] == '\x1b') keys.emplace_back(std::move(bytes), n.code);
  }
  return keys;
}

}  // namespace

TerminalSession::TerminalSession(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {
  if (!isatty(inFd) || !isatty(outFd)) throw std::runtime_error("not a terminal");
  termios saved{};
  if (tcgetattr(inFd, &saved) != 0) throw std::runtime_error("cannot read the terminal's settings");
  if (held.exchange(true)) throw std::runtime_error("the terminal is already held");
  if (pipe2(resizePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    // No destructor runs after a throwing constructor, so the claim is given up here.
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
    // The capabilities were copied into strings before this frees terminfo's storage.
    del_curterm(cur_term);
  }

  const std::string back =
      std::string("\x1b[0m\x1b[?25h") + kMouseOff + kAltAsEscapeOff + keypadOff + kKeypadNumeric + leave;
  restore.inFd = inFd;
  restore.outFd = outFd;
  restore.saved = saved;
  restore.length = std::min(back.size(), sizeof restore.bytes);
  std::memcpy(restore.bytes, back.data(), restore.length);

  struct sigaction action {};
  action.sa_sigaction = &onEndingSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) {
    // The former action is recorded first, so a signal arriving right after the installation finds
    // it.
    sigaction(s, nullptr, &previous[s]);
    handled[s] = previous[s].sa_handler != SIG_IGN;  // an ignored signal (nohup) stays ignored
    if (handled[s]) sigaction(s, &action, nullptr);
  }
  struct sigaction resize {};
  resize.sa_handler = &onResize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, &previousWinch);

  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Armed before the first change, so that a signal between the next two calls still undoes the
  // raw mode.
  armed = true;
  tcsetattr(inFd, TCSADRAIN, &raw);
  // The alternate screen is entered first, so the clearing at the end does not wipe the normal
  // screen.
  write(enter + keypadOn + kKeypadApplication + kAltAsEscapeOn + kMouseOn + "\x1b[?25l\x1b[0m\x1b[2J");
}

TerminalSession::~TerminalSession() {
  restoreTerminal();
  for (int s : kEndingSignals) {
    if (handled[s]) sigaction(s, &previous[s], nullptr);
  }
  // The resize handler goes before the pipe is closed, or it could write to a closed or reused
  // descriptor.
  sigaction(SIGWINCH, &previousWinch, nullptr);
  close(resizePipe[0]);
  close(resizePipe[1]);
  resizePipe[0] = resizePipe[1] = -1;
  held = false;
}

int TerminalSession::resizeFd() const { return resizePipe[0]; }

void TerminalSession::takeResize() const {
  char bytes[64];
  // Reads until the empty non-blocking pipe reports an error, so several size changes collapse
  // into one.
  while (::read(resizePipe[0], bytes, sizeof bytes) > 0) {
  }
}

std::pair<int, int> TerminalSession::size() const {
  winsize ws{};
  // A terminal that reports no width is treated as 80 by 25.
  if (ioctl(outFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return {80, 25};
  return {ws.ws_col, ws.ws_row};
}

void TerminalSession::write(std::string_view bytes) const { writeAll(outFd_, bytes.data(), bytes.size()); }

void TerminalSession::giveBack() const { restoreTerminal(); }

}  // namespace host
