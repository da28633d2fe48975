// klopf: the drum computer. It takes no arguments; the host's settings are KLOPF_* variables.

#include <csignal>

#include "app/klopf_program.h"
#include "dos/dos_exit.h"
#include "dos/terminal_console.h"

int main() {
  std::signal(SIGXFSZ, SIG_IGN);  // a file size limit is a failed write, reported as one, not an end
  dos::StartTerminalConsole();
  dos::ExitProgram(RunKlopf());
}
