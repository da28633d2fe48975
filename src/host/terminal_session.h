#pragma once
// Holds the terminal for the host display while it lives, and gives it back as it was on every
// way out: destruction, exit (through the owner's destruction), and the signals that end a
// process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL), whose
// handler puts the terminal back with async-signal-safe calls only and then lets the signal take
// its former course (a signal the process ignores, as under nohup, stays ignored).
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

#include "host/terminal_colors.h"

namespace host {

class TerminalSession {
 public:
  // Takes over the terminal on inFd/outFd; throws std::runtime_error when they are none.
  TerminalSession(int inFd, int outFd);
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
  // Gives the terminal back now (what the destructor does first); later writes go to the normal
  // screen in its normal modes.
  void giveBack() const;

 private:
  int inFd_, outFd_;
  ColorDepth depth_ = ColorDepth::Ansi16;
  std::vector<std::pair<std::string, std::uint16_t>> keys_;
};

}  // namespace host
