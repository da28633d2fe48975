#pragma once
// Connects the host's MIDI clock to an emulated PC. Out: playback's plans, timed on the
// emulated clock, go to the clock output at the host's time of the same moment plus the
// sound's lead, so that a receiver hears its beat when ours sounds. In: a clock master's
// stream is measured (host/midi/midi_clock_reader.h) for playback to follow, and its
// transport is typed as keys the program gives, as a key typed at the terminal is, raising the
// keyboard's interrupt at the moment of the clock that brought it. The machine must outlive a
// link.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "host/midi/midi_clock_output.h"
#include "host/midi/midi_clock_reader.h"
#include "host/midi/midi_input.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace pc {

class MidiClockOutLink {
 public:
  MidiClockOutLink(Machine& machine, std::unique_ptr<host::MidiClockOutput> output);
  // `plan.at` on the emulated clock; from the program's thread.
  void post(host::MidiClockPlan plan);

 private:
  Machine& machine_;
  std::unique_ptr<host::MidiClockOutput> output_;
};

// The key typed for each of the master's commands.
struct MidiClockKeys {
  std::uint16_t start = 0;
  std::uint16_t goOn = 0;
  std::uint16_t stop = 0;
};

class MidiClockInLink {
 public:
  MidiClockInLink(Machine& machine, const MidiClockKeys& keys);
  ~MidiClockInLink();
  MidiClockInLink(const MidiClockInLink&) = delete;
  MidiClockInLink& operator=(const MidiClockInLink&) = delete;

  // The handler for a MidiInput: bytes of the stream, in order, from one thread at a time.
  void bytesArrived(const std::uint8_t* bytes, std::size_t count, std::int64_t arrivalNanos);
  // Reads from `input` from now on; the link owns it and stops it first when it goes.
  void listenTo(std::unique_ptr<host::MidiInput> input);
  // The measure as it stands, its times on the emulated clock; from any thread. Nothing before
  // the first clock.
  std::optional<host::MidiClockReader::Measure> measure() const;

 private:
  void publish(const host::MidiClockReader::Measure& measure);

  Machine& machine_;
  Keyboard& keyboard_;
  const MidiClockKeys keys_;
  host::MidiClockReader reader_;  // the reading thread's
  // Hand-off to the program's thread: a sequence lock over the measure (odd while written).
  std::atomic<std::uint32_t> version_{0};
  std::atomic<std::uint64_t> clocks_{0};
  std::atomic<std::int64_t> lastAt_{0};
  std::atomic<double> spacing_{0};
  std::atomic<double> smoothedSpacing_{0};
  std::unique_ptr<host::MidiInput> input_;  // last: its thread stops first
};

}  // namespace pc
