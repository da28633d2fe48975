#include "host/midi/midi_clock_schedule.h"

#include <algorithm>

namespace host {

void MidiClockSchedule::push(std::int64_t at, std::initializer_list<std::uint8_t> bytes) {
  TimedMidiMessage message;
  message.at = at;
  for (std::uint8_t byte : bytes) message.bytes[message.count++] = byte;
  planned_.push_back(message);
}

void MidiClockSchedule::bringForwardTo(std::int64_t at) {
  for (TimedMidiMessage& message : planned_) message.at = std::min(message.at, at);
}

void MidiClockSchedule::add(const MidiClockPlan& plan) {
  switch (plan.kind) {
    case MidiClockPlan::Kind::Step: {
      bringForwardTo(plan.at);
      const std::int64_t spacing = std::max<std::int64_t>(plan.spacing, 0);
      for (int i = 0; i < kClocksPerStep; ++i) push(plan.at + i * spacing, {kTimingClock});
      break;
    }
    case MidiClockPlan::Kind::Start:
      bringForwardTo(plan.at);
      push(plan.at, {kSongPosition, 0, 0});
      push(plan.at, {kStart});
      break;
    case MidiClockPlan::Kind::Resume: {
      bringForwardTo(plan.at);
      const unsigned position = plan.position & 0x3FFFu;  // the pointer holds 14 bits
      push(plan.at, {kSongPosition, static_cast<std::uint8_t>(position & 0x7F), static_cast<std::uint8_t>(position >> 7)});
      push(plan.at, {kContinue});
      break;
    }
    case MidiClockPlan::Kind::Stop:
      std::erase_if(planned_, [&](const TimedMidiMessage& m) { return m.at >= plan.at && m.bytes[0] == kTimingClock; });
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
