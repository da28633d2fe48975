/*
 * Serves the terminal display's callbacks from the emulated machine. capture() copies the screen
 * state out for drawing, while key and mouse events go the other way into the keyboard's queue,
 * followed by an interrupt request. The machine's lock is taken for the VGA state and for the
 * request.
 */
#include "pc/console_link.h"

#include <cstring>

namespace pc {
namespace {

// Linear addresses: segment B800 times 16 is B8000.
constexpr std::uint32_t kTextVideoAddress = 0xB8000;
constexpr std::uint32_t kGraphicsVideoAddress = 0xA0000;

MouseEvent::Kind kindOf(host::TerminalMouse::Kind kind) {
  switch (kind) {
    case host::TerminalMouse::Kind::Down: return MouseEvent::Kind::Down;
    case host::TerminalMouse::Kind::Up: return MouseEvent::Kind::Up;
    case host::TerminalMouse::Kind::WheelUp: return MouseEvent::Kind::WheelUp;
    case host::TerminalMouse::Kind::WheelDown: return MouseEvent::Kind::WheelDown;
    case host::TerminalMouse::Kind::Move: break;
  }
  return MouseEvent::Kind::Move;
}

}  // namespace

ConsoleLink::ConsoleLink(Machine& machine, int inFd, int outFd, const std::string& logPath)
    : machine_(machine), keyboard_(*machine.find<Keyboard>()), vga_(*machine.find<Vga>()) {
  // The bases are private, so the conversions must be made here, inside the class; make_unique
  // could not do them.
  display_ = std::make_unique<host::TerminalDisplay>(static_cast<host::ScreenSource&>(*this),
                                                    static_cast<host::InputSink&>(*this), inFd, outFd, logPath);
}

// The display calls back into this object, so it ends while the overrides and references are still
// intact.
ConsoleLink::~ConsoleLink() { display_.reset(); }

void ConsoleLink::capture(host::ScreenFrame& frame) {
  {
    // One lock keeps mode, palette and cursor from the same moment; it is released before the
    // larger memory copy.
    auto guard = machine_.lock();
    frame.graphics = vga_.mode() == Vga::kGraphicsMode;
    frame.palette = vga_.palette();
    frame.cursorColumn = vga_.cursorColumn();
    frame.cursorRow = vga_.cursorRow();
    frame.cursorVisible = vga_.cursorVisible();
  }
  const Memory& memory = machine_.memory();
  if (frame.graphics) {
    std::memcpy(frame.pixels.data(), memory.at(kGraphicsVideoAddress), frame.pixels.size());
  } else {
    std::memcpy(frame.text.data(), memory.at(kTextVideoAddress), frame.text.size());
  }
}

void ConsoleLink::raiseKeyboardInterrupt() {
  auto guard = machine_.lock();
  machine_.requestInterrupt(Keyboard::kInterruptLine, machine_.now());
}

void ConsoleLink::keyTyped(std::uint16_t code, std::int64_t arrivalNanos) {
  // A key interrupts only when type() returns true, whereas a mouse event always does.
  if (keyboard_.type(code, machine_.atHostTime(arrivalNanos))) raiseKeyboardInterrupt();
}

// The mouse reaches the program through the keyboard controller too.
void ConsoleLink::mouseChanged(const host::ScreenMouse& mouse) {
  keyboard_.pushMouse(MouseEvent{kindOf(mouse.kind), mouse.column, mouse.row, mouse.buttons, mouse.doubleClick});
  raiseKeyboardInterrupt();
}

}  // namespace pc
