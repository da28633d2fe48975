#pragma once
// The host's MIDI clock for the program, on the machine that is switched on. StartMidiClock
// opens the output KLOPF_MIDI_CLOCK_OUT names and the input KLOPF_MIDI_CLOCK_IN names (a
// setting that cannot be opened is one line on stderr, and the program goes on without it).
// An input whose setting is the drum pads' (KLOPF_MIDI_IN) is not opened twice: the pads'
// input hands its bytes on here too (ShareMidiInputBytes), the pads taking the notes and the
// clock the real-time bytes. Both stop at StopMidiClock() and at exit, before the machine.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "host/midi/midi_clock_reader.h"
#include "host/midi/midi_clock_schedule.h"
#include "pc/midi_clock_link.h"

namespace dos {

using pc::MidiClockKeys;
using MidiClockMeasure = host::MidiClockReader::Measure;
using MidiClockTarget = std::function<void(const host::MidiClockPlan& plan)>;

void StartMidiClock(const MidiClockKeys& keys);
void StopMidiClock();
// Sends the plans to `target` as they are, on the emulated clock, in place of any port
// (klopf-render writes them into its MIDI file); an empty target ends it.
void SendMidiClockTo(MidiClockTarget target);

// Whether plans go anywhere.
bool MidiClockGoesOut();
// A plan whose time is on the emulated clock, from the program's thread.
void PostMidiClock(const host::MidiClockPlan& plan);

// The incoming clock as measured, its times on the emulated clock; nothing without an input
// or before its first clock.
std::optional<MidiClockMeasure> IncomingMidiClock();
// The emulated present of the calling thread, in nanoseconds.
std::int64_t MidiClockNow();

// The drum pads' input's bytes, from its thread: read by the clock when it shares that input.
void ShareMidiInputBytes(const std::uint8_t* bytes, std::size_t count, std::int64_t arrivalNanos);

}  // namespace dos
