/*
 * Shifts outgoing clock plans to host time, and turns incoming clock bytes into a published
 * measure and typed keys. The input's thread runs bytesArrived(), which feeds the reader and
 * stores its result in atomics; measure() copies them out without a lock. The Keyboard must be on
 * the machine before a MidiClockInLink is built, as the result of find() is dereferenced
 * unchecked.
 */
#include "pc/midi_clock_link.h"

namespace pc {

MidiClockOutLink::MidiClockOutLink(Machine& machine, std::unique_ptr<host::MidiClockOutput> output)
    : machine_(machine), output_(std::move(output)) {}

void MidiClockOutLink::post(host::MidiClockPlan plan) {
  // In virtual time this leaves the plan unchanged: hostTimeOf() returns its argument and
  // soundLead() is 0.
  plan.at = machine_.hostTimeOf(plan.at) + machine_.soundLead();
  output_->post(plan);
}

MidiClockInLink::MidiClockInLink(Machine& machine, const MidiClockKeys& keys)
    : machine_(machine), keyboard_(*machine.find<Keyboard>()), keys_(keys) {}

MidiClockInLink::~MidiClockInLink() { input_.reset(); }

void MidiClockInLink::listenTo(std::unique_ptr<host::MidiInput> input) { input_ = std::move(input); }

void MidiClockInLink::bytesArrived(const std::uint8_t* bytes, std::size_t count, std::int64_t arrivalNanos) {
  const EmuTime arrival = machine_.atHostTime(arrivalNanos);
  const std::uint64_t clocksBefore = reader_.measure().clocks;
  reader_.feed(bytes, count, arrival, [&](host::MidiClockReader::Transport command, std::int64_t at) {
    publish(reader_.measure());  // the command's clock is in the measure the program reads for it
    using Transport = host::MidiClockReader::Transport;
    const std::uint16_t key = command == Transport::Start ? keys_.start : command == Transport::Continue ? keys_.goOn : keys_.stop;
    // Key 0 means no key for this command; a key that type() refuses raises no interrupt.
    if (key == 0 || !keyboard_.type(key)) return;
    auto guard = machine_.lock();
    // Capped at the arrival, which is never later than now(), so the request cannot lie in the
    // emulated future.
    machine_.requestInterrupt(Keyboard::kInterruptLine, std::min<EmuTime>(at, arrival));
  });
  if (reader_.measure().clocks != clocksBefore) publish(reader_.measure());
}

void MidiClockInLink::publish(const host::MidiClockReader::Measure& measure) {
  const std::uint32_t version = version_.load(std::memory_order_relaxed);
  version_.store(version + 1, std::memory_order_relaxed);
  // Keeps the odd version ahead of the new fields: a reader that sees one of them also sees the
  // version changed.
  std::atomic_thread_fence(std::memory_order_release);
  clocks_.store(measure.clocks, std::memory_order_relaxed);
  lastAt_.store(measure.lastAt, std::memory_order_relaxed);
  spacing_.store(measure.spacing, std::memory_order_relaxed);
  smoothedSpacing_.store(measure.smoothedSpacing, std::memory_order_relaxed);
  version_.store(version + 2, std::memory_order_release);
}

std::optional<host::MidiClockReader::Measure> MidiClockInLink::measure() const {
  host::MidiClockReader::Measure measure;
  for (;;) {
    const std::uint32_t before = version_.load(std::memory_order_acquire);
    measure.clocks = clocks_.load(std::memory_order_relaxed);
    measure.lastAt = lastAt_.load(std::memory_order_relaxed);
    measure.spacing = spacing_.load(std::memory_order_relaxed);
    measure.smoothedSpacing = smoothedSpacing_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    // If version 4 became 5 or 6 during the copy, the fields may mix two measures, so they are
    // read again.
    if ((before & 1) == 0 && version_.load(std::memory_order_relaxed) == before) break;
  }
  if (measure.clocks == 0) return std::nullopt;
  return measure;
}

}  // namespace pc
