#pragma once
// The host display: shows the PC screen in the terminal and types the terminal's keys and mouse
// into the PC, on a thread of its own, so the screen is seen whatever the program is doing.
//
// Hand-off points: the thread asks the ScreenSource for a frame and hands decoded input to the
// InputSink; both are called from the display's thread only. Frames are taken 60 times a second,
// and every 2 ms for a short while after input, so that a key's effect shows at once; a changed
// frame is drawn at most once per 1/60 s, and only its changed cells. The PC screen stays 80 x 25
// cells, centred in a larger terminal (the rest blank); a smaller terminal shows a one-line
// request to enlarge it instead (keys still go through, the mouse does not), and the screen
// again as soon as it fits. A terminal that hangs up ends the program, as SIGHUP does.
// An ESC that no further byte follows within 25 ms is the Esc key. When the display stops (not
// on a signal), the text the PC screen shows stays behind on the terminal's normal screen as
// plain lines, as a DOS program's last messages stay on the screen after it has ended.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "host/terminal/screen_frame.h"
#include "host/terminal/terminal_input_event.h"

namespace host {

class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  virtual void capture(ScreenFrame& frame) = 0;
};

// A mouse event on the PC screen.
struct ScreenMouse {
  TerminalMouse::Kind kind;
  int column, row;       // PC screen cell, kept inside the screen
  std::uint8_t buttons;  // after the event: bit 0 left, bit 1 right, bit 2 middle
  bool doubleClick;      // a second press of the same button on the same cell within 400 ms
};

class InputSink {
 public:
  virtual ~InputSink() = default;
  // `arrivalNanos`: the host's monotonic clock (std::chrono::steady_clock) when the key's
  // bytes were read from the terminal.
  virtual void keyTyped(std::uint16_t code, std::int64_t arrivalNanos) = 0;
  virtual void mouseChanged(const ScreenMouse& mouse) = 0;
};

class TerminalDisplay {
 public:
  // Takes over the terminal on inFd/outFd and starts the thread; host messages go to `logPath`
  // meanwhile (see TerminalSession). Throws std::runtime_error when they are no terminal.
  TerminalDisplay(ScreenSource& source, InputSink& sink, int inFd = 0, int outFd = 1,
                  const std::string& logPath = {});
  // Stops the thread, gives the terminal back and leaves the PC screen's text on it.
  ~TerminalDisplay();
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

 private:
  class Loop;
  std::unique_ptr<Loop> loop_;
  std::thread thread_;
};

}  // namespace host
