#pragma once
// Holds the terminal for the host display while it lives, and gives it back as it was on every
// way out: destruction, exit (through the owner's destruction), and every signal whose default
// ends a process (host/process/ending_signals.h), whose handler puts the terminal back with
// async-signal-safe calls only, ends the outputs (host::EndOutputs: the output files completed,
// the temporary files of unfinished writes removed) and then lets the signal take its former
// course (a signal the process ignores, as under nohup, stays ignored). A terminal that hangs
// up ends the program the same way.
//
// While held, standard error (when it is a terminal) goes to a log file, so that host messages
// never write over the display; giving the terminal back shows what the log took on the normal
// screen (and removes the log file again when it stayed empty).
//
// While held, the terminal is in raw mode (keys such as Ctrl-C arrive as keys) on the alternate
// screen, with the application keypad (the keypad's + and - send ESC O k and ESC O m), xterm
// mouse reporting of clicks and drags in SGR form (1006), Alt sent as an ESC prefix (xterm's
// metaSendsEscape), and the cursor hidden. Capabilities come from terminfo (ncurses): the
// alternate screen, keypad mode, the colour count and the key sequences. Colour depth: KLOPF_COLORS ("8", "16", "256" or "truecolor") if set, else 24-bit
// where COLORTERM says "truecolor" or "24bit", else terminfo's colour count.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal/terminal_colors.h"

namespace host {

class TerminalSession {
 public:
  // Why the terminal on outFd cannot show the display (no cursor addressing, TERM=dumb), or "".
  static std::string unsuitable(int outFd);

  // Takes over the terminal on inFd/outFd, host messages going to `logPath` (none: "");
  // throws std::runtime_error when they are no terminal.
  TerminalSession(int inFd, int outFd, const std::string& logPath = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  int inputFd() const { return inFd_; }
  // Becomes readable when the terminal has changed its size; drain it with takeResize().
  int resizeFd() const;
  void takeResize() const;
  std::pair<int, int> size() const;  // columns, rows

  ColorDepth colorDepth() const { return depth_; }
  // The terminal's own key sequences with their PC key codes.
  const std::vector<std::pair<std::string, std::uint16_t>>& keySequences() const { return keys_; }

  void write(std::string_view bytes) const;
  // Gives the terminal back now (what the destructor does first) and writes `lastText` on the
  // normal screen in its normal modes, then the log's messages.
  void giveBack(std::string_view lastText = {}) const;
  // The terminal has gone (its input hung up): ends the program as SIGHUP does, also where
  // SIGHUP is ignored.
  [[noreturn]] void endOnHangup() const;

 private:
  int inFd_, outFd_;
  ColorDepth depth_ = ColorDepth::Ansi16;
  std::vector<std::pair<std::string, std::uint16_t>> keys_;
};

}  // namespace host
