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
//
// Strikes: a key that a drum pad plays (a MIDI note-on) counts for its moment, and a pad can
// hit faster than the program sounds its drums. So strikes take at most kStrikePlaces places,
// and the terminal's keys always keep the rest; a strike still unread when the next strike of
// its key comes is merged into it (the old one goes, the new one stands for both, behind the
// keys typed meanwhile); a strike that finds no place (both taken, or a buffer full of other
// keys) is dropped, and so is one that came while the drums still sounded the strike read
// before it (within kStrokeWindow of that read) and that the reader comes to more than
// kStrikeFreshness after its note arrived, since it would sound that late. A strike that waited
// for no other is read however late the host woke the reader: its lateness is not the drums'.
// A strike that a reader has seen waiting (waiting(), peek()) is kept for that reader's next
// pop(). Each strike keeps the emulated time of its note's arrival (popKeystroke()). Without
// strikes, nothing of this comes into play.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "pc/machine.h"

namespace pc {

struct MouseEvent {
  enum class Kind : std::uint8_t { Down, Up, Move, WheelUp, WheelDown };
  Kind kind;
  int column, row;        // text cell, 0-based
  std::uint8_t buttons;   // after the event: bit 0 left, bit 1 right, bit 2 middle
  bool doubleClick = false;
};

// A key as the buffer holds it, with the emulated time it arrived where its typer knew it.
struct Keystroke {
  std::uint16_t code = 0;
  std::optional<EmuTime> arrivedAt;  // when its typer knew it; a strike's always (its note's)
  bool strike = false;
};

// What became of the strikes handed in (those not merged or dropped were read).
struct StrikeTally {
  std::uint64_t struck = 0;   // handed in
  std::uint64_t merged = 0;   // replaced by the next strike of their key while they waited
  std::uint64_t dropped = 0;  // no place for them, or too old when the reader came to them
};

class Keyboard : public Component {
 public:
  static constexpr std::size_t kCapacity = 15;
  // Two: a bass drum and a snare can wait side by side.
  static constexpr std::size_t kStrikePlaces = 2;
  // A strike read later than this after its note would sound noticeably late (a drummer
  // hears a few milliseconds); on the emulated clock, where the program's sound is placed.
  static constexpr EmuTime kStrikeFreshness = 5 * kNanosPerMs;
  // Longer than the longest stroke of a strike (the card's samples through the speaker, 0.23 s).
  static constexpr EmuTime kStrokeWindow = 250 * kNanosPerMs;
  static constexpr int kInterruptLine = 1;
  static constexpr std::uint8_t kInterruptVector = 0x09;

  // The BIOS keyboard interrupt handler (vector 9): end of interrupt to the master controller.
  static void interruptHandler();

  static constexpr std::size_t kTypeAheadCapacity = 256;

  // The reading thread's emulated present, which tells a strike's age when it is read; without
  // one, strikes never grow old. It is asked only while a strike is at the front.
  using Clock = std::function<EmuTime()>;
  explicit Keyboard(Clock clock = {});

  // false when the buffer is full
  bool push(std::uint16_t code, std::optional<EmuTime> arrivedAt = std::nullopt);
  // A key from the host's terminal: into the buffer, or behind it while the buffer is full;
  // false when the keys waiting behind it fill kTypeAheadCapacity too.
  bool type(std::uint16_t code, std::optional<EmuTime> arrivedAt = std::nullopt);
  // A strike of `code` whose note arrived at `arrival` (the machine's time of it). Entered: it
  // waits in the buffer (the reader wants the interrupt); Merged: it took the place of its key's
  // waiting strike, for which the reader has been told already; Dropped: it found no place.
  enum class StrikeEntry : std::uint8_t { Entered, Merged, Dropped };
  StrikeEntry strike(std::uint16_t code, EmuTime arrival);
  // The strikes' tally since the last call, which starts it anew.
  StrikeTally takeStrikeTally();
  // Whether a strike the reader takes now sounds (asked on the reader's thread): one taken only
  // for its time (a hit played along to a running bar) never grows old. Without it, every
  // strike sounds.
  using StrikesSound = std::function<bool()>;
  void setStrikesSound(StrikesSound strikesSound);

  // The reader's look at the buffer, which drops a strike at the front that has grown too old.
  bool waiting();
  std::optional<std::uint16_t> peek();
  std::optional<std::uint16_t> pop();
  std::optional<Keystroke> popKeystroke();
  bool inputWaiting() const;  // a key or a mouse event (also a strike too old, not yet dropped)

  void pushMouse(const MouseEvent& event);
  std::optional<MouseEvent> popMouse();
  // Where the mouse is and which buttons are down, after the events handed in so far.
  MouseEvent mouseState() const;

 private:
  // Under the mutex:
  void dropStaleStrikes();
  void seeFront();
  void moveTypeAheadIn();
  std::size_t strikesWaiting() const;

  const Clock clock_;
  mutable std::mutex mutex_;
  std::deque<Keystroke> keys_;
  std::deque<Keystroke> typeAhead_;       // the terminal's keys behind the full buffer
  bool frontSeen_ = false;               // a reader saw keys_.front() waiting
  std::optional<EmuTime> strikeTaken_;   // when the reader last took a strike
  StrikesSound strikesSound_;
  StrikeTally tally_;
  std::deque<MouseEvent> mouseEvents_;
  MouseEvent mouse_{MouseEvent::Kind::Move, 0, 0, 0, false};
};

}  // namespace pc
