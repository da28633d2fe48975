#pragma once
// The render's MIDI file with the clock and transport of a MIDI clock master in it (--clock):
// playback's clock plans (dos/midi_clock.h) become their messages here as the clock output
// makes them, and go into the file in time order among the drums' notes. The notes come as
// the step recorder writes them, a step's releases only at the next step, and a step's
// clocks come from its straight start, which may lie before its notes: so what comes is held
// until both have passed its moment, and written from there in time order, a clock message
// before a note of the same moment.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "host/midi/midi_clock_schedule.h"
#include "host/midi/midi_sink.h"
#include "pc/emu_time.h"

class ClockedMidiFile : public host::MidiSink {
 public:
  // Writes into `file`; the clock's times count from `origin` on the emulated timeline.
  ClockedMidiFile(std::unique_ptr<host::MidiSink> file, pc::EmuTime origin);
  ~ClockedMidiFile() override;  // writes what is held

  // The notes, their times counted from the origin already.
  void send(const host::MidiMessage& message, std::int64_t time) override;
  // A plan of playback's clock, on the emulated timeline.
  void plan(const host::MidiClockPlan& plan);
  // Everything before `time` (from the origin) is in: it goes into the file.
  void writeBefore(std::int64_t time);

 private:
  void hold(std::int64_t time, int order, host::MidiMessage message);
  void takeClockBefore(std::int64_t time);

  std::unique_ptr<host::MidiSink> file_;
  pc::EmuTime origin_;
  host::MidiClockSchedule clock_;
  // By time, then the clock's messages before the notes, then as they came.
  std::multimap<std::pair<std::int64_t, int>, host::MidiMessage> held_;
};
