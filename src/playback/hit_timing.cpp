/*
 * Matches hits to steps by binary search over a short history of step onsets, which must arrive in
 * time order. A hit later than the newest step waits; each new step retries the waiting hits, and
 * finish() settles the rest against the last step.
 */
#include "playback/hit_timing.h"

#include <algorithm>
#include <cmath>

namespace {

// Steps older than this before the latest one are let go: a hit is read at most a few steps
// after it arrived.
constexpr std::int64_t kStepsKeptNanos = 10'000'000'000;

}  // namespace

double HalfStepNanos(const StepOnset& onset) { return onset.StepTicks * kTimerTickNanos / 2; }

void HitTimer::stepSounded(const StepOnset& onset, std::string_view barNumber) {
  // A step number that fails to rise opens a new bar: 14, 15, 0 does so at 0, and a repeated 0
  // does too.
  const bool newBar = steps_.empty() || onset.Step <= steps_.back().onset.Step;
  if (stepsSounded_ == 0) firstStepAt_ = onset.At;
  ++stepsSounded_;
  if (newBar) ++bar_;
  anySilentBar_ = anySilentBar_ || onset.GapBar;
  steps_.push_back({onset, bar_, std::string(barNumber)});
  while (steps_.size() > 2 && steps_.front().onset.At < onset.At - kStepsKeptNanos) steps_.pop_front();
  // Runs after the new step is stored, since that step may be the later neighbour a waiting hit
  // needs.
  std::erase_if(waiting_, [this](const Hit& h) { return tryToTime(h, false); });
}

void HitTimer::hit(char drum, std::int64_t at) {
  const Hit h{drum, at};
  if (!tryToTime(h, false)) waiting_.push_back(h);
}

void HitTimer::finish() {
  for (const Hit& h : waiting_) tryToTime(h, true);
  waiting_.clear();
}

bool HitTimer::tryToTime(const Hit& hit, bool ended) {
  // Without any step the hit waits, or at the end is dropped untimed.
  if (steps_.empty()) return ended;
  // The first step that starts at or after the hit.
  const auto after = std::lower_bound(steps_.begin(), steps_.end(), hit.at,
                                      [](const Step& s, std::int64_t at) { return s.onset.At < at; });
  if (after == steps_.end()) {
    if (!ended) return false;  // the next step may still come nearer
    const Step& last = steps_.back();
    if (hit.at - last.onset.At <= HalfStepNanos(last.onset)) timeAgainst(hit, last);
    return true;
  }
  if (after == steps_.begin()) {
    if (after->onset.At - hit.at <= HalfStepNanos(after->onset)) timeAgainst(hit, *after);
    return true;
  }
  const Step& before = *(after - 1);
  // A tie goes to the earlier step: between onsets at 0 and 120 ms, a hit at 60 gives +60, one at
  // 70 gives -50.
  timeAgainst(hit, hit.at - before.onset.At <= after->onset.At - hit.at ? before : *after);
  return true;
}

void HitTimer::timeAgainst(const Hit& hit, const Step& step) {
  TimedHit timed;
  timed.Drum = hit.drum;
  timed.At = hit.at;
  timed.OffsetMs = static_cast<double>(hit.at - step.onset.At) / 1e6;
  timed.Step = step.onset.Step;
  timed.Bar = step.bar;
  timed.BarNumber = step.barNumber;
  timed.Tempo = step.onset.Tempo;
  timed.GapBar = step.onset.GapBar;
  timed_.push_back(std::move(timed));
}
