/*
 * Holds at most one terminal link, in a function-local static that starting fills, stopping
 * empties and the running query tests. Starting checks the environment and the terminal before it
 * touches the machine.
 */
#include "dos/terminal_console.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "devices/device_access.h"
#include "host/terminal/terminal_session.h"
#include "pc/console_link.h"

namespace dos {
namespace {

// Beside the settings file, in the directory the program works in.
constexpr const char* kLogFileName = "klopf.log";

std::unique_ptr<pc::ConsoleLink>& console() {
  static std::unique_ptr<pc::ConsoleLink> link;
  return link;
}

bool wanted() {
  // Only the exact value "none" refuses; unset or empty leaves the decision to the terminal test.
  const char* setting = std::getenv("KLOPF_DISPLAY");
  if (setting != nullptr && std::string(setting) == "none") return false;
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

}  // namespace

bool StartTerminalConsole() {
  if (!wanted()) return false;
  if (const std::string reason = host::TerminalSession::unsuitable(STDOUT_FILENO); !reason.empty()) {
    std::fprintf(stderr, "klopf: %s; start it in a terminal of at least 80 x 25 that can (xterm, tmux ...)\n",
                 reason.c_str());
    std::exit(1);
  }
  // The machine first, so that the console, made later, is gone before the machine at exit.
  pc::Machine& machine = devices::TheMachine();
  auto& link = console();
  if (link) return true;
  try {
    link = std::make_unique<pc::ConsoleLink>(machine, STDIN_FILENO, STDOUT_FILENO, kLogFileName);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "klopf: no terminal display: %s\n", e.what());
    return false;
  }
  static bool stopsAtExit = false;
  // Registered once, after console()'s static exists, so at exit the handler runs before that
  // static is destroyed; a failed registration is retried at the next start.
  if (!stopsAtExit) stopsAtExit = std::atexit(StopTerminalConsole) == 0;
  return true;
}

// Resetting an empty link does nothing, so the exit handler may follow an explicit stop.
void StopTerminalConsole() { console().reset(); }

bool TerminalConsoleRunning() { return console() != nullptr; }

}  // namespace dos
