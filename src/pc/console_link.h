#pragma once
// Connects the host display (host/terminal/terminal_display.h) to an emulated PC: the display reads the
// PC's screen (the mode, colour table and cursor of its VGA, the text cells at B800:0000 or the
// pixels at A000:0000) and types the terminal's keys and mouse into its keyboard, raising the
// keyboard's interrupt line so that a halted reader wakes at once. A key carries the moment
// its bytes came from the terminal, on the emulated clock.
//
// Video memory is read without the bus lock, as the CRT controller reads it while the processor
// writes: a frame caught in the middle of a change is followed by the next one. The machine
// must outlive the link.

#include <memory>
#include <string>

#include "host/terminal/terminal_display.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {

class ConsoleLink : private host::ScreenSource, private host::InputSink {
 public:
  // Takes over the terminal on inFd/outFd, host messages going to `logPath` meanwhile; throws
  // std::runtime_error when they are none.
  explicit ConsoleLink(Machine& machine, int inFd = 0, int outFd = 1, const std::string& logPath = {});
  ~ConsoleLink() override;

 private:
  void capture(host::ScreenFrame& frame) override;
  void keyTyped(std::uint16_t code, std::int64_t arrivalNanos) override;
  void mouseChanged(const host::ScreenMouse& mouse) override;
  void raiseKeyboardInterrupt();

  Machine& machine_;
  Keyboard& keyboard_;
  Vga& vga_;
  std::unique_ptr<host::TerminalDisplay> display_;  // last: its thread stops first
};

}  // namespace pc
