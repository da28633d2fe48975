#pragma once
// Where playback hands on what a drummer who plays along is timed against: every step of a
// playing bar or song at the moment it sounds, and every key that the song's own loop reads
// while it plays (the desktop's commands reach the program's practice timing directly). With
// no listener set nothing happens, and playback is exactly as it is without them.

#include <cstdint>

// A step as it sounds.
struct StepOnset {
  // Emulated nanoseconds since power-on (pc::EmuTime, as devices::TheMachine().now()): the
  // moment its drums start, with swing, human error and a click before them; in a gap bar the
  // moment they would have started.
  std::int64_t At = 0;
  std::int32_t Bar = -1;        // the bar of the practice run, from 0; -1: count-in, or no run
  std::int16_t Step = 0;        // CurrentStep
  double Tempo = 0;             // the tempo it is played at
  std::uint16_t StepTicks = 0;  // its step time in timer ticks, before the human error
  bool GapBar = false;          // it lies in a bar that keeps time without sounding
  bool CountIn = false;
  bool Clicked = false;         // the click began kPracticeClickMs before At
};

using StepOnsetListener = void (*)(const StepOnset& onset);
using PlayingKeyListener = void (*)(std::uint16_t key);

// One listener of each kind at a time; nullptr: none. They may be set from any thread.
void SetStepOnsetListener(StepOnsetListener listener);
void SetPlayingKeyListener(PlayingKeyListener listener);

// The step driver's call as a step sounds; the song loop's for a key it read (Esc included).
void NoteStepOnset(const StepOnset& onset);
void NotePlayingKey(std::uint16_t key);
