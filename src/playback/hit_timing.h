#pragma once
// Timing a drummer's hits against the steps as they sounded: each hit is measured against the
// nearest step, in milliseconds after the step's start (late positive, early negative). A hit
// can only be timed once the step after it has sounded, or the playback has ended: until then
// it waits. Before the first step and after the last one a hit counts only when it lies within
// half a step of it (a hit during a count-in or after the end belongs to no step).

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "playback/practice_hooks.h"

// One timer tick of the 1 kHz millisecond timer: 1193 periods of 1193182 Hz, in nanoseconds.
constexpr double kTimerTickNanos = 1193.0 * 1e9 / 1193182.0;

struct TimedHit {
  char Drum = 'B';        // 'B' bass drum (F9), 'S' snare (F10)
  std::int64_t At = 0;    // emulated nanoseconds of its arrival
  double OffsetMs = 0;    // after its step's start; negative: before it
  std::int16_t Step = 0;  // the step it was timed against
  int Bar = 1;            // the bar of the playback that step lies in, counted from 1
  std::string BarNumber;  // the bar's number then
  double Tempo = 0;       // the tempo of that step
  bool GapBar = false;    // that step lies in a bar that keeps time silently
};

class HitTimer {
 public:
  // `barNumber`: the number of the bar the step belongs to.
  void stepSounded(const StepOnset& onset, std::string_view barNumber);
  void hit(char drum, std::int64_t at);
  // The playback has ended: the waiting hits are timed against the steps there were.
  void finish();

  // In the order they were timed.
  const std::vector<TimedHit>& timedHits() const { return timed_; }
  bool anyStep() const { return stepsSounded_ > 0; }
  // The start of the first step: the moment playback began.
  std::int64_t firstStepAt() const { return firstStepAt_; }
  int bars() const { return bar_; }
  // A step of a bar that keeps time silently has sounded.
  bool anySilentBar() const { return anySilentBar_; }

 private:
  struct Step {
    StepOnset onset;
    int bar;
    std::string barNumber;
  };
  struct Hit {
    char drum;
    std::int64_t at;
  };

  // Times the hit if it can be: true when it is done with (timed or belonging to no step).
  bool tryToTime(const Hit& hit, bool ended);
  void timeAgainst(const Hit& hit, const Step& step);

  std::deque<Step> steps_;  // the latest ones, in the order they sounded
  std::vector<Hit> waiting_;
  std::vector<TimedHit> timed_;
  long long stepsSounded_ = 0;
  std::int64_t firstStepAt_ = 0;
  int bar_ = 0;
  bool anySilentBar_ = false;
};

// Half the step time of a step, in nanoseconds.
double HalfStepNanos(const StepOnset& onset);
