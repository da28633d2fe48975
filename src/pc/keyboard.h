#pragma once
// The BIOS keyboard buffer and the mouse, as every reader of the program sees them: one buffer
// of 15 keystrokes, each the PC's 16-bit key code (scan code high byte, character low byte:
// F2 0x3C00, Alt-X 0x2D00, grey + 0x4E2B, Esc 0x011B). The host's terminal input fills it; a
// key a reader leaves in it is there for the next reader. A full buffer drops further keys,
// as the BIOS does (it beeps). Keys from the host's terminal come faster than hands type (a
// pasted file name, a macro of the terminal): those the full buffer cannot take wait behind it,
// as they would in the terminal's own input queue, and move in as the reader takes keys. A key typed on the host raises interrupt line 1, as the PC's
// keyboard controller does, so a reader halted in WaitForInterrupt wakes at once; the BIOS's
// handler for it (interruptHandler) only acknowledges the interrupt. A key may carry the
// emulated time it arrived at (its bytes from the terminal, its note from a drum pad), which a
// reader that times the key takes with it; the PC's own buffer has no such field, and the
// program's code sees it only where it asks.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "pc/machine.h"

namespace pc {

// A key as it waits in the buffer: its code and, when its typer knew it, the emulated time it
// arrived at.
struct Keystroke {
  std::uint16_t code;
  std::optional<EmuTime> arrivedAt;
};

struct MouseEvent {
  enum class Kind : std::uint8_t { Down, Up, Move, WheelUp, WheelDown };
  Kind kind;
  int column, row;        // text cell, 0-based
  std::uint8_t buttons;   // after the event: bit 0 left, bit 1 right, bit 2 middle
  bool doubleClick = false;
};

class Keyboard : public Component {
 public:
  static constexpr std::size_t kCapacity = 15;
  static constexpr int kInterruptLine = 1;
  static constexpr std::uint8_t kInterruptVector = 0x09;

  // The BIOS keyboard interrupt handler (vector 9): end of interrupt to the master controller.
  static void interruptHandler();

  static constexpr std::size_t kTypeAheadCapacity = 256;

  // false when the buffer is full
  bool push(std::uint16_t code, std::optional<EmuTime> arrivedAt = std::nullopt);
  // A key from the host's terminal: into the buffer, or behind it while the buffer is full;
  // false when the keys waiting behind it fill kTypeAheadCapacity too.
  bool type(std::uint16_t code, std::optional<EmuTime> arrivedAt = std::nullopt);
  bool waiting() const;
  bool inputWaiting() const;  // a key or a mouse event
  std::optional<std::uint16_t> peek() const;
  std::optional<std::uint16_t> pop();
  std::optional<Keystroke> popKeystroke();

  void pushMouse(const MouseEvent& event);
  std::optional<MouseEvent> popMouse();
  // Where the mouse is and which buttons are down, after the events handed in so far.
  MouseEvent mouseState() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Keystroke> keys_;
  std::deque<Keystroke> typeAhead_;  // the terminal's keys behind the full buffer
  std::deque<MouseEvent> mouseEvents_;
  MouseEvent mouse_{MouseEvent::Kind::Move, 0, 0, 0, false};
};

}  // namespace pc
