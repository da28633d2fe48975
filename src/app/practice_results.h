#pragma once
// Where the result of timed hits is shown: after a playback in a window on the desktop (the one
// of the playback before goes), after a recording's taps in the same window run modally
// before the question whether to align anew.

#include <cstdint>
#include <vector>

#include "app/practice_result_lines.h"
#include "playback/quantise_taps.h"

void ShowPracticeResult(const PracticeResult& result);

// The taps of a recording timed against `grid`, with the taps that aligning to it dropped
// (indexes into taps.Taps); `arrivals`: each tap's arrival. Nothing without a tap.
void ShowTapTiming(const RecordedTaps& taps, const std::vector<std::int64_t>& arrivals, NoteGrid grid,
                   const std::vector<std::size_t>& dropped, double tempo);
