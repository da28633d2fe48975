#pragma once
// KLOPF_TIMING=PATH: every hit timed while a bar or song played, one line each, added to a CSV
// file at the end of the playback, under a header line when the file is new:
//   time_s,drum,bar,step,offset_ms,tempo,gap
// time_s: seconds since playback began (its first step); drum: B or S; bar: the bar's number;
// step: 0..127; offset_ms: after the step's start, negative before it; tempo: of that step;
// gap: 1 in a bar that keeps time silently, else 0. The file is written as every stored file
// is, never in place; a write that fails is one line on the standard error output (klopf.log
// while the desktop is shown), and the program goes on.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "playback/hit_timing.h"

inline constexpr std::string_view kTimingFileVariable = "KLOPF_TIMING";
inline constexpr std::string_view kTimingFileHeader = "time_s,drum,bar,step,offset_ms,tempo,gap";

// The lines of the hits (LF-ended), `start` being the moment playback began.
std::string TimingFileLines(std::span<const TimedHit> hits, std::int64_t start);
// Adds the hits to the file KLOPF_TIMING names; nothing when it is not set.
void AddToTimingFile(std::span<const TimedHit> hits, std::int64_t start);
