// klopf: the drum computer. It takes no arguments; the host's settings are KLOPF_* variables.

#include <csignal>
#include <iostream>
#include <string>

#include "app/host_command_line.h"
#include "app/klopf_program.h"
#include "app/shipped_file.h"
#include "dos/dos_exit.h"
#include "dos/terminal_console.h"
#include "dos/user_program_dir.h"

int main(int argc, char** argv) {
  if (const int code = HandleHostCommandLine(argc, argv, std::cout, std::cerr); code >= 0) return code;
  std::signal(SIGXFSZ, SIG_IGN);  // a file size limit is a failed write, reported as one, not an end
  if (std::string error; !dos::UseUserProgramDir(IsContentChecked, error)) {
    std::cerr << "klopf: " << error << "\n";
    return 1;
  }
  dos::StartTerminalConsole();
  dos::ExitProgram(RunKlopf());
}
