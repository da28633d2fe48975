#pragma once
// The printer device "LPT1". On this host it is what KLOPF_PRINTER names: a file that the
// printout is appended to (by default "LPT1.TXT" in the program's directory), or, written
// "|COMMAND", a command of the shell that the printout is piped into (for instance "|lp"); its
// own output is discarded so that it cannot disturb the screen. The bytes go out unchanged.
// A printer file is a stored file: the printout is gathered and the file replaced by its old
// content and the printout in one step, so that a failed printout leaves it as it was. A
// device (a printer's character device, a pipe) is written directly.

#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace dos {

class DosPrinter {
 public:
  DosPrinter() = default;
  ~DosPrinter();
  DosPrinter(const DosPrinter&) = delete;
  DosPrinter& operator=(const DosPrinter&) = delete;

  // The printer is ready to take a printout; false when it cannot be opened.
  bool open();
  // All bytes reached the printer.
  bool write(std::string_view bytes);
  // Ends the printout; false when not all of it was taken (for a command: it did not end with
  // exit code 0).
  bool close();

  // What KLOPF_PRINTER says, or the default file.
  static std::string destination();

 private:
  int fd_ = -1;          // a command's pipe or a device
  pid_t command_ = -1;
  std::string file_;     // a printer file (DOS name), while open
  std::string printout_;  // gathered for the printer file
  bool pipeSignalIgnored_ = false;
  void (*savedPipeSignal_)(int) = nullptr;
};

}  // namespace dos
