#pragma once
// The result of timed hits as a drummer would rather look at it than read it: the lines of the
// result window (CP437, at most kResultColumns wide). The figures of the played bars; the
// offsets in classes of 5 ms as columns of block characters; the drift, the mean of each
// stretch of bars as a bar to the left (ahead of the beat) or right (behind it) of the beat;
// the hits in the silent bars apart; then the earlier practice with the same bar beside this
// one, or, for a recording, the taps that aligning the notes dropped.

#include <optional>
#include <string>
#include <vector>

#include "app/practice_log.h"
#include "playback/hit_timing.h"
#include "playback/timing_figures.h"

inline constexpr int kResultColumns = 78;
inline constexpr int kResultRows = 21;
inline constexpr int kHistogramRows = 6;
inline constexpr int kMostDriftStretches = 6;

struct PracticeResult {
  std::vector<TimedHit> Hits;  // played and silent bars
  int Bars = 1;                // the bars of the playback
  bool SilentBars = false;     // the playback had bars that keep time silently
  // A playback: this one as the log keeps it, and the earlier ones of the same bar.
  std::optional<PracticeLogEntry> Now;
  std::vector<PracticeLogEntry> Earlier;
  std::string SubjectTitle;    // "Takt 014", "diesem Song"
  // A recording: the taps that aligning dropped (their numbers from 1, drums and offsets).
  std::vector<std::string> DroppedTaps;
  bool Recording = false;
};

// "+3,2 ms", "-12,0 ms": one decimal, a comma, the sign always.
std::string OffsetText(double ms);
// The columns of the histogram, `rows` high (the top row first), each class two cells wide.
std::vector<std::string> HistogramRows(const OffsetHistogram& histogram, int rows);
// A mean offset on a scale of +-20 ms: the beat in the middle, a bar of blocks towards it.
std::string DriftBar(double meanMs);
// The log's entry of this playback.
PracticeLogEntry LogEntryOf(const std::vector<TimedHit>& hits, std::string subject);
// The hits of the played bars (silent: those of the silent bars).
std::vector<TimedHit> HitsIn(const std::vector<TimedHit>& hits, bool silent);

std::vector<std::string> PracticeResultLines(const PracticeResult& result);
