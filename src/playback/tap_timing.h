#pragma once
// The taps of a recording timed as hits against the note grid chosen in "Noten ausrichten":
// the first tap is the start of step 0, step k starts k step lengths of timer ticks after it,
// and the notes of the grid are every step (sixteenths, triplets) or every even step
// (eighths). Each tap is timed against the nearest note by its arrival.

#include <cstdint>
#include <vector>

#include "playback/hit_timing.h"
#include "playback/quantise_taps.h"

// `arrivals[i]`: the emulated time tap i arrived at (as many as taps.Taps).
std::vector<TimedHit> TimeTaps(const RecordedTaps& taps, const std::vector<std::int64_t>& arrivals, NoteGrid grid,
                               double tempo);
