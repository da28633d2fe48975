// klopf: the drum computer. It takes no arguments; the host's settings are KLOPF_* variables.

#include "app/klopf_program.h"
#include "dos/dos_exit.h"
#include "dos/terminal_console.h"

int main() {
  dos::StartTerminalConsole();
  dos::ExitProgram(RunKlopf());
}
