/*
 * Keeps a time-ordered queue of messages, which add() fills from plans and take() empties from the
 * front. push() only appends, so nothing queued may be later than its time; bringForwardTo() sees
 * to that before a step's clocks or a stop go in. insert() finds its own place, for messages that
 * must precede clocks already planned.
 */
#include "host/midi/midi_clock_schedule.h"

#include <algorithm>

namespace host {

void MidiClockSchedule::push(std::int64_t at, std::initializer_list<std::uint8_t> bytes) {
  TimedMidiMessage message;
  message.at = at;
  for (std::uint8_t byte : bytes) message.bytes[message.count++] = byte;
  planned_.push_back(message);
}

void MidiClockSchedule::insert(std::int64_t at, std::initializer_list<std::uint8_t> bytes) {
  TimedMidiMessage message;
  message.at = at;
  for (std::uint8_t byte : bytes) message.bytes[message.count++] = byte;
  const auto later = std::find_if(planned_.begin(), planned_.end(), [&](const TimedMidiMessage& m) {
    return m.at > at || (m.at == at && m.bytes[0] == kTimingClock);
  });
  planned_.insert(later, message);
}

void MidiClockSchedule::bringForwardTo(std::int64_t at) {
  for (TimedMidiMessage& message : planned_) message.at = std::min(message.at, at);
}

void MidiClockSchedule::add(const MidiClockPlan& plan) {
  switch (plan.kind) {
    case MidiClockPlan::Kind::Step: {
      bringForwardTo(plan.at);
      // A negative spacing would append clocks in falling order and break the queue's.
      const std::int64_t spacing = std::max<std::int64_t>(plan.spacing, 0);
      // With `at` 1000 and spacing 20 the clocks fall at 1020 to 1120, the last being the next
      // step's first; `firstClock` adds the one at 1000.
      for (int i = plan.firstClock ? 0 : 1; i <= kClocksPerStep; ++i) push(plan.at + i * spacing, {kTimingClock});
      break;
    }
    case MidiClockPlan::Kind::Start:
      insert(plan.at, {kSongPosition, 0, 0});
      insert(plan.at, {kStart});
      break;
    case MidiClockPlan::Kind::Resume: {
      const unsigned position = plan.position & 0x3FFFu;  // the pointer holds 14 bits
      // Low seven bits go first: position 200 is sent as 72, 1.
      insert(plan.at, {kSongPosition, static_cast<std::uint8_t>(position & 0x7F), static_cast<std::uint8_t>(position >> 7)});
      insert(plan.at, {kContinue});
      break;
    }
    case MidiClockPlan::Kind::Stop:
      std::erase_if(planned_, [&](const TimedMidiMessage& m) { return m.at >= plan.at && m.bytes[0] == kTimingClock; });
      // Messages other than clocks survive the erase; those later than the stop move to its time,
      // ahead of it.
      bringForwardTo(plan.at);
      push(plan.at, {kStop});
      break;
  }
}

bool MidiClockSchedule::take(std::int64_t upTo, TimedMidiMessage& message) {
  if (planned_.empty() || planned_.front().at > upTo) return false;
  message = planned_.front();
  planned_.pop_front();
  return true;
}

std::optional<std::int64_t> MidiClockSchedule::nextTime() const {
  if (planned_.empty()) return std::nullopt;
  return planned_.front().at;
}

}  // namespace host
