#pragma once
// What a MIDI clock master's stream tells a follower: its Timing Clocks (0xF8, 24 to a quarter
// note) measured, and its transport. Only real-time bytes (0xF8..0xFF) count, which may stand
// anywhere in a stream, in the middle of another message and of System Exclusive too; every
// other byte passes (notes for the drum pads, the song position pointer).
//
// The measure: the clocks are counted, and the spacing of the last quarter note's clocks is
// their least-squares fit (which also puts the last clock where the fit says, steadier than
// its own arrival); a smoothed spacing follows it for the tempo shown. A clock after two
// seconds without one starts the measure anew. Start and Continue take effect with the first
// clock after them, the master's downbeat, at its arrival; Stop at once. Every byte costs the same few steps,
// whatever the stream holds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace host {

class MidiClockReader {
 public:
  enum class Transport : std::uint8_t { Start, Continue, Stop };
  using TransportHandler = std::function<void(Transport command, std::int64_t at)>;

  struct Measure {
    std::uint64_t clocks = 0;      // clocks counted since the reader began
    std::int64_t lastAt = 0;       // the last clock's time, as the fit puts it
    double spacing = 0;            // nanoseconds from clock to clock; 0: not known yet
    double smoothedSpacing = 0;    // the same, smoothed
  };

  static constexpr std::int64_t kSilenceNanos = 2'000'000'000;
  static constexpr std::size_t kClocksMeasured = 25;  // a quarter note's 24 spacings

  // Bytes that arrived at `at` (nanoseconds on any one timeline, never going back).
  void feed(const std::uint8_t* bytes, std::size_t count, std::int64_t at, const TransportHandler& handler);
  const Measure& measure() const { return measure_; }

 private:
  void clockArrived(std::int64_t at);
  void fit();

  Measure measure_;
  std::array<std::int64_t, kClocksMeasured> times_{};  // the latest clocks, oldest first from `first_`
  std::size_t first_ = 0;
  std::size_t held_ = 0;
  bool startPending_ = false;
  Transport pending_ = Transport::Start;
};

}  // namespace host
