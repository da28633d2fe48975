#pragma once
// Playback and the MIDI clock (dos/midi_clock.h), both ways.
//
// Out: while a bar or a song plays, every step is six Timing Clocks over the step's straight
// time, from its straight start: the start it would have had without swing and human error,
// which move the drums but not the clock; a tempo change, the trainer and a song row's tempo
// come with the step that plays at them. A run of playback begins with Start (a Song Position
// Pointer of 0 first) at its first step after the count-in, whose steps send their clocks
// before it; it ends with Stop at Esc, Alt-P, the commands that stop playback and the song's
// end (after its last step). Playback that goes on from where it paused resumes with the
// pointer of that step and Continue; from anywhere else it starts anew.
//
// In: while a master's clock comes (its last clock less than two seconds ago, at a tempo of
// 20 to 220), the tempo follows its smoothed measure and each step's countdown is set so that
// the next step falls on its beat: six of the master's clocks after the one before, counted
// from the clock at the run's first step. The master's Start, Continue and Stop reach the
// desktop as keys of their own (below) and become its commands; the song loop stops at the
// master's Stop as at Esc.

#include <cstdint>

// The keys the master's transport types into the keyboard buffer: no key of the PC's keyboard.
constexpr std::uint16_t kKeyClockStart = 0xF000;
constexpr std::uint16_t kKeyClockGoOn = 0xF100;
constexpr std::uint16_t kKeyClockStop = 0xF200;

// The step driver's hook, at the moment a step starts: `countdown` is the step's time as
// PlayStep would start it (swing and human error in it), `stepTime` its straight time, both in
// timer ticks. Gives the countdown to start: `countdown` itself unless the steps follow a master.
std::uint16_t MidiClockStep(std::uint16_t countdown, std::uint16_t stepTime);

// Playback goes on (cmStart, cmPause): a resume where the run paused, else a start from the
// top; the next `countInSteps` steps are count-in.
void MidiClockGoesOn(int countInSteps = 0);
// A song's start: from the top.
void MidiClockStartsFromTheTop();
// Playback stops, now or (`afterStep`) once the step in progress has lasted its time. `pause`:
// the position is kept for a resume.
void MidiClockStops(bool pause, bool afterStep = false);
// The program ends: a last Stop, then the clock's ports close.
void EndMidiClock();

// The master's Start (from step 0, no count-in), Continue (where it stood) and Stop (keeping
// the position), with its tempo; the desktop's commands for the three keys above.
void StartFromMidiClock();
void GoOnFromMidiClock();
void StopFromMidiClock();
