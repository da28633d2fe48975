#include "dos/terminal_console.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "devices/device_access.h"
#include "pc/console_link.h"

namespace dos {
namespace {

std::unique_ptr<pc::ConsoleLink>& console() {
  static std::unique_ptr<pc::ConsoleLink> link;
  return link;
}

bool wanted() {
  const char* setting = std::getenv("KLOPF_DISPLAY");
  if (setting != nullptr && std::string(setting) == "none") return false;
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

}  // namespace

bool StartTerminalConsole() {
  // The machine first, so that the console, made later, is gone before the machine at exit.
  pc::Machine& machine = devices::TheMachine();
  auto& link = console();
  if (link) return true;
  if (!wanted()) return false;
  try {
    link = std::make_unique<pc::ConsoleLink>(machine);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "klopf: no terminal display: %s\n", e.what());
    return false;
  }
  static bool stopsAtExit = false;
  if (!stopsAtExit) stopsAtExit = std::atexit(StopTerminalConsole) == 0;
  return true;
}

void StopTerminalConsole() { console().reset(); }

bool TerminalConsoleRunning() { return console() != nullptr; }

}  // namespace dos
