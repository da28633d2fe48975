/*
 * Picks clock and transport bytes out of a stream and keeps a running estimate of the clock's
 * spacing. Each clock's arrival goes into a ring of recent times, and a line fitted through them
 * refreshes the measure at once. Start and Continue are only remembered until the next clock; the
 * handler then runs inside feed(), after the measure has taken that clock in.
 */
#include "host/midi/midi_clock_reader.h"

namespace host {
namespace {

constexpr std::uint8_t kTimingClock = 0xF8;
constexpr std::uint8_t kStart = 0xFA;
constexpr std::uint8_t kContinue = 0xFB;
constexpr std::uint8_t kStop = 0xFC;
constexpr double kSmoothing = 0.25;  // of the new spacing, at every clock

}  // namespace

void MidiClockReader::feed(const std::uint8_t* bytes, std::size_t count, std::int64_t at,
                           const TransportHandler& handler) {
  for (std::size_t i = 0; i < count; ++i) {
    switch (bytes[i]) {
      case kTimingClock:
        clockArrived(at);
        if (startPending_) {
          startPending_ = false;
          if (handler) handler(pending_, at);
        }
        break;
      case kStart:
      case kContinue:
        // A second Start before the downbeat is the same start; a Start after a Continue wins.
        if (!startPending_ || bytes[i] == kStart) pending_ = bytes[i] == kStart ? Transport::Start : Transport::Continue;
        startPending_ = true;
        break;
      case kStop:
        // A stop before the downbeat cancels the waiting start, so the next clock does not report
        // it.
        startPending_ = false;
        if (handler) handler(Transport::Stop, at);
        break;
      default: break;
    }
  }
}

void MidiClockReader::clockArrived(std::int64_t at) {
  ++measure_.clocks;
  const bool silenceBefore = held_ > 0 && at - times_[(first_ + held_ - 1) % kClocksMeasured] >= kSilenceNanos;
  if (silenceBefore) {
    held_ = 0;
    measure_.spacing = measure_.smoothedSpacing = 0;
  }
  if (held_ == kClocksMeasured) {
    first_ = (first_ + 1) % kClocksMeasured;
    --held_;
  }
  times_[(first_ + held_) % kClocksMeasured] = at;
  ++held_;
  fit();
}

// The least-squares line through the held clocks, counted 0, 1, 2 ...: its slope is the
// spacing, its value at the last one that clock's time.
void MidiClockReader::fit() {
  // Times counted from the oldest clock stay small enough for a double to hold them exactly.
  const std::int64_t origin = times_[first_];
  const std::int64_t last = times_[(first_ + held_ - 1) % kClocksMeasured];
  // A single clock has no slope, and its variance of 0 would be the divisor below.
  if (held_ < 2) {
    measure_.lastAt = last;
    return;
  }
  const double n = static_cast<double>(held_);
  const double meanIndex = (n - 1) / 2;
  double meanTime = 0;
  for (std::size_t i = 0; i < held_; ++i) meanTime += static_cast<double>(times_[(first_ + i) % kClocksMeasured] - origin);
  meanTime /= n;
  double covariance = 0, variance = 0;
  for (std::size_t i = 0; i < held_; ++i) {
    const double di = static_cast<double>(i) - meanIndex;
    covariance += di * (static_cast<double>(times_[(first_ + i) % kClocksMeasured] - origin) - meanTime);
    variance += di * di;
  }
  const double spacing = covariance / variance;
  // Clocks at 0, 10 and 26 have mean index 1 and mean time 12; covariance 26 over variance 2 gives
  // spacing 13, and the last clock is put at 25.
  const double fittedLast = meanTime + spacing * (n - 1 - meanIndex);
  measure_.spacing = spacing;
  measure_.lastAt = origin + static_cast<std::int64_t>(fittedLast);
  // The first spacing is taken whole; later ones pull by a quarter of the difference, so 20
  // followed by 24 gives 21.
  measure_.smoothedSpacing = measure_.smoothedSpacing > 0 ? measure_.smoothedSpacing + kSmoothing * (spacing - measure_.smoothedSpacing)
                                                          : spacing;
}

}  // namespace host
