/*
 * Runs a program in a detached tmux pane, types into it and reads back what the pane shows. Each
 * session has a tmux server of its own, started by the constructor and killed by the destructor,
 * and nearly every action is a tmux command line run through the shell. Input returns before the
 * program has reacted, so callers poll with waitFor before they judge a capture. The size kept by
 * the constructor and resize places the mouse reports.
 */
#include "tmux_session.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

// Makes one shell word of the text; a quote inside closes, escapes and reopens it: it's becomes
// 'it'\''s'. The constructor nests two such layers.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// The exit status is dropped, so a failed command shows only in its output, often an empty one.
std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  pclose(pipe);
  return output;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

bool TmuxSession::available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& command, int columns, int rows, const std::string& environment)
    : columns_(columns), rows_(rows) {
  // With the process number, the counter keeps sessions of one test run and of parallel runs on
  // separate sockets.
  static int sessions = 0;
  socket_ = "klopf-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
  // $? is read before stty can change it. The sleep keeps the pane open, as tmux would close it
  // with its last process.
  const std::string inner = command + "; echo \"[exit $?]\"; stty -a; exec sleep 3600";
  // `environment` comes after TERM because env lets the later assignment win, as with TERM=dumb.
  // It is shell text and may hold several assignments.
  const std::string shell = "env TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 " + environment + " sh -c " + quoted(inner);
  tmux("new-session -d -s e2e -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " + quoted(shell));
}

TmuxSession::~TmuxSession() { tmux("kill-server"); }

std::string TmuxSession::tmux(const std::string& arguments) {
  return run("LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null");
}

void TmuxSession::sendKeys(std::initializer_list<std::string_view> keys) {
  std::string arguments = "send-keys -t e2e";
  for (auto key : keys) arguments += " " + quoted(key);
  tmux(arguments);
}

void TmuxSession::sendText(std::string_view utf8) { tmux("send-keys -t e2e -l " + quoted(utf8)); }

void TmuxSession::sendBytes(std::string_view bytes) {
  std::string arguments = "send-keys -t e2e -H";
  // A blank, two digits and the final zero.
  char hex[4];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, " %02x", b);
    arguments += hex;
  }
  tmux(arguments);
}

void TmuxSession::mouse(Mouse action, int column, int row) {
  // The 80 x 25 screen is centred and reports count from 1: in a 100 x 30 pane, cell 10,5 becomes
  // 21,8.
  const int paneColumn = (columns_ - 80) / 2 + column + 1, paneRow = (rows_ - 25) / 2 + row + 1;
  const int code = action == Mouse::Drag ? 32 : 0;
  const char final = action == Mouse::Release ? 'm' : 'M';
  sendBytes("\x1b[<" + std::to_string(code) + ";" + std::to_string(paneColumn) + ";" + std::to_string(paneRow) + final);
}

std::string TmuxSession::capture(bool colours) {
  return tmux(std::string("capture-pane -p -t e2e") + (colours ? " -e" : ""));
}

bool TmuxSession::waitFor(std::string_view text, std::chrono::milliseconds timeout, bool colours) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (capture(colours).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string TmuxSession::paneFlag(std::string_view name) {
  return trimmed(tmux("display-message -p -t e2e " + quoted("#{" + std::string(name) + "}")));
}

// A failed query gives an empty text, which equals neither value, so that mode is listed too.
std::string TmuxSession::modesLeftOn() {
  struct Mode {
    const char* flag;
    const char* givenBack;
  };
  static const Mode kModes[] = {{"alternate_on", "0"},       {"cursor_flag", "1"},    {"keypad_flag", "0"},
                                {"keypad_cursor_flag", "0"}, {"mouse_any_flag", "0"}, {"mouse_sgr_flag", "0"}};
  std::string left;
  for (const Mode& mode : kModes) {
    if (paneFlag(mode.flag) != mode.givenBack) left += std::string(left.empty() ? "" : " ") + mode.flag;
  }
  return left;
}

// Signals the shell's child and not the shell, which must live on to print the exit status.
void TmuxSession::signalProgram(int signal) {
  const std::string shell = paneFlag("pane_pid");
  const std::string child = trimmed(run("pgrep -P " + shell + " 2>/dev/null | head -n 1"));
  if (child.empty()) throw std::runtime_error("the program is not running");
  kill(std::stoi(child), signal);
}

void TmuxSession::resize(int columns, int rows) {
  tmux("resize-window -t e2e -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  columns_ = columns;
  rows_ = rows;
}

// The destructor's second kill-server then finds no server, and its error message is discarded.
void TmuxSession::closeTerminal() { tmux("kill-server"); }

}  // namespace e2e
