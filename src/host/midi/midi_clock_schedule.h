#pragma once
// The bytes a MIDI clock master sends, planned from what playback says of its steps: a step is
// six Timing Clocks (0xF8, 24 to a quarter note) spread evenly over its time. Each step plans
// the clocks after its first, up to the first of the step after it, whose start it knows: so
// a step's first clock is due before the step's own plan comes, and the plan may come late by
// almost a clock. A run's first step plans its own first clock too. A start from the top is a
// Song Position Pointer of 0 and Start (0xFA), a resume the pointer of the sixteenth where it
// goes on and Continue (0xFB), both before a clock of their moment; a stop is Stop (0xFC) at
// its moment, and the clocks planned from that moment on are dropped. A new step takes the
// clocks still planned after its moment to its moment, so that a receiver counts six to a
// step whatever comes early.
//
// All times are nanoseconds on one timeline (the host's clock, or a file's), and plans come in
// time order. The schedule holds at most the clocks of one step and the messages of one plan.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>

namespace host {

struct MidiClockPlan {
  enum class Kind : std::uint8_t { Step, Start, Resume, Stop };
  Kind kind = Kind::Step;
  std::int64_t at = 0;         // when it applies
  std::int64_t spacing = 0;    // Step: the time from one of its clocks to the next
  std::uint16_t position = 0;  // Resume: sixteenths since the start, as the pointer says it
  bool firstClock = false;     // Step: a run's first, which plans its own first clock
};

// One message of the master with its time.
struct TimedMidiMessage {
  std::int64_t at = 0;
  std::uint8_t bytes[3] = {};
  std::uint8_t count = 0;
};

class MidiClockSchedule {
 public:
  static constexpr int kClocksPerStep = 6;
  static constexpr std::uint8_t kTimingClock = 0xF8;
  static constexpr std::uint8_t kStart = 0xFA;
  static constexpr std::uint8_t kContinue = 0xFB;
  static constexpr std::uint8_t kStop = 0xFC;
  static constexpr std::uint8_t kSongPosition = 0xF2;

  void add(const MidiClockPlan& plan);
  // Takes the earliest message planned at or before `upTo`; false when there is none.
  bool take(std::int64_t upTo, TimedMidiMessage& message);
  std::optional<std::int64_t> nextTime() const;
  bool empty() const { return planned_.empty(); }

 private:
  void push(std::int64_t at, std::initializer_list<std::uint8_t> bytes);
  // After what is planned before `at`, before the clocks from `at` on (a start goes before the
  // clock of its moment, after its pointer).
  void insert(std::int64_t at, std::initializer_list<std::uint8_t> bytes);
  void bringForwardTo(std::int64_t at);

  std::deque<TimedMidiMessage> planned_;  // in time order
};

}  // namespace host
