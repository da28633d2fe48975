#pragma once
// Recording a bar by drumming it: the user picks a note grid and a step count ("Noten
// ausrichten"), sets the tempo against the metronome click (+ and -, Esc), taps the bass drum
// on F9 and the snare on F10, hears the taps aligned to the grid twice, may align them again
// to another grid, and stores them through "Speichern als". The loops read the keyboard
// directly; the views are redrawn from here.

#include <cstdint>
#include <vector>

#include "playback/quantise_taps.h"

class TBarPlayer;

// The recording itself, from its first dialog; RecordingPhase is 1 when it starts.
void RecordBar(TBarPlayer& player);
// cmRecord once playback has stopped and the lesson rule has let it through: RecordingPhase 1
// (the status line's tempo prompt), then RecordBar.
void StartRecording(TBarPlayer& player);
// The taps of one recording: waits for the first F9 or F10 (or Esc), then takes every tap with
// RecordCountdown's value (30000 at the first one) and sounds it, until the last step begins,
// Esc, or the first key after 30 seconds. The click's mode is set again at every step.
// `arrivals`, when given, gets the emulated time each kept tap's key arrived at.
void TakeTaps(RecordedTaps& taps, NoteGrid grid, std::vector<std::int64_t>* arrivals = nullptr);
