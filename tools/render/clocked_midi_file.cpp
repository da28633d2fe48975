#include "clocked_midi_file.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kClockFirst = 0;
constexpr int kNotesAfter = 1;

}  // namespace

ClockedMidiFile::ClockedMidiFile(std::unique_ptr<host::MidiSink> file, pc::EmuTime origin)
    : file_(std::move(file)), origin_(origin) {}

ClockedMidiFile::~ClockedMidiFile() {
  takeClockBefore(LLONG_MAX);
  writeBefore(LLONG_MAX);
}

void ClockedMidiFile::hold(std::int64_t time, int order, host::MidiMessage message) {
  held_.emplace(std::make_pair(time, order), std::move(message));
}

void ClockedMidiFile::send(const host::MidiMessage& message, std::int64_t time) { hold(time, kNotesAfter, message); }

// The clock's messages before a plan's moment are final once the plan comes.
void ClockedMidiFile::takeClockBefore(std::int64_t time) {
  host::TimedMidiMessage message;
  while (clock_.take(time - 1, message)) {
    hold(message.at - origin_, kClockFirst, host::MidiMessage{{message.bytes, message.bytes + message.count}});
  }
}

void ClockedMidiFile::plan(const host::MidiClockPlan& plan) {
  takeClockBefore(plan.at);
  clock_.add(plan);
}

// Not past the clock's first message still to come: a step's clocks come from its straight
// start, which the notes of a step that human error made late have passed.
void ClockedMidiFile::writeBefore(std::int64_t time) {
  if (const auto clock = clock_.nextTime()) time = std::min(time, *clock - origin_);
  auto end = held_.lower_bound({time, kClockFirst});
  for (auto it = held_.begin(); it != end; ++it) file_->send(it->second, it->first.first);
  held_.erase(held_.begin(), end);
}
