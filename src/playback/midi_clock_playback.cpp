#include "playback/midi_clock_playback.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "dos/midi_clock.h"
#include "playback/playback_commands.h"
#include "playback/playback_views.h"

namespace {

using host::MidiClockPlan;

// The millisecond timer's tick: 1193 periods of the interval timer's 1193182 Hz.
constexpr double kTickNanos = 1193.0 * 1e9 / 1193182.0;
constexpr int kClocksPerStep = host::MidiClockSchedule::kClocksPerStep;
constexpr double kClocksPerMinute = 24;  // a quarter note's clocks
constexpr double kNanosPerMinute = 60e9;
constexpr std::int64_t kClockGoneNanos = host::MidiClockReader::kSilenceNanos;

// A run of playback, from its start or resume to its stop.
struct ClockRun {
  bool running = false;
  int countInLeft = 0;
  std::optional<MidiClockPlan::Kind> opening;  // Start or Resume, with the first step after the count-in
  std::uint32_t sixteenths = 0;                // steps since the start: the song position
  bool paused = false;
  std::uint8_t pausedStep = 0;
  std::int16_t pausedRepeat = 0;
  std::int64_t deviationTicks = 0;  // swing and human error of the run's steps so far
  std::int64_t stepEnd = 0;         // the straight end of the step in progress
  bool firstStep = false;           // the next step is the run's first: it plans its own first clock
  // Following a master: the clock that the run's first step fell on, and the steps since.
  std::optional<std::uint64_t> anchorClock;
  std::uint64_t stepsFollowed = 0;
};

ClockRun& Run() {
  static ClockRun run;
  return run;
}

double TempoOfSpacing(double spacing) { return kNanosPerMinute / (kClocksPerMinute * spacing); }

// The master's measure while its clock comes at a tempo playback can follow.
std::optional<dos::MidiClockMeasure> FollowedClock(std::int64_t now) {
  const auto clock = dos::IncomingMidiClock();
  if (!clock || clock->spacing <= 0 || now - clock->lastAt >= kClockGoneNanos) return std::nullopt;
  const double tempo = TempoOfSpacing(clock->spacing);
  if (tempo < kMinTempo || tempo > kMaxTempo) return std::nullopt;
  return clock;
}

// The tempo the master's smoothed measure gives, kept within what the tempo keys reach.
void TakeTempoOf(const dos::MidiClockMeasure& clock) {
  const double spacing = clock.smoothedSpacing > 0 ? clock.smoothedSpacing : clock.spacing;
  if (!(spacing > 0)) return;
  const long shown = std::lround(PlaybackSettings.Tempo);
  PlaybackSettings.Tempo = std::clamp(TempoOfSpacing(spacing), kMinTempo, kMaxTempo);
  if (std::lround(PlaybackSettings.Tempo) != shown) RedrawStatusInfo();
}

void TakeTempoOfMaster() {
  if (const auto clock = FollowedClock(dos::MidiClockNow())) TakeTempoOf(*clock);
}

// The master's clock nearest to a moment.
std::uint64_t ClockNearest(const dos::MidiClockMeasure& clock, std::int64_t at) {
  const auto back = std::llround(static_cast<double>(clock.lastAt - at) / clock.spacing);
  return clock.clocks - static_cast<std::uint64_t>(std::clamp<long long>(back, 0, static_cast<long long>(clock.clocks)));
}

// The straight time from the step's straight start to the master's next beat, in ticks: six of
// its clocks after the beat of this step, counted from the clock nearest to the run's first
// step. Where the master stands too far off to be met (it jumped, or playback fell behind it),
// the run counts its beats anew from the clock nearest to this step; nothing where even that
// beat cannot be met.
std::optional<std::int64_t> TicksToBeat(ClockRun& run, const dos::MidiClockMeasure& clock, std::int64_t straightStart) {
  const double stepTicks = kClocksPerStep * clock.spacing / kTickNanos;
  const auto ticksTo = [&] {
    const auto target = static_cast<double>(*run.anchorClock + kClocksPerStep * (run.stepsFollowed + 1));
    const double beat = static_cast<double>(clock.lastAt) + (target - static_cast<double>(clock.clocks)) * clock.spacing;
    return (beat - static_cast<double>(straightStart)) / kTickNanos;
  };
  const auto meetable = [&](double ticks) { return ticks > 0 && ticks <= 2 * stepTicks; };
  if (!run.anchorClock) run.anchorClock = ClockNearest(clock, straightStart);
  double ticks = ticksTo();
  if (!meetable(ticks)) {
    run.anchorClock = ClockNearest(clock, straightStart);
    run.stepsFollowed = 0;
    ticks = ticksTo();
    if (!meetable(ticks)) return std::nullopt;
  }
  return std::llround(ticks);
}

void Post(MidiClockPlan::Kind kind, std::int64_t at, std::int64_t spacing = 0, std::uint32_t position = 0,
          bool firstClock = false) {
  if (!dos::MidiClockGoesOut()) return;
  dos::PostMidiClock({kind, at, spacing, static_cast<std::uint16_t>(position), firstClock});
}

void BeginRun(int countInSteps, std::optional<MidiClockPlan::Kind> opening) {
  ClockRun& run = Run();
  run.running = true;
  run.countInLeft = std::max(countInSteps, 0);
  run.opening = opening;
  if (opening == MidiClockPlan::Kind::Start) run.sixteenths = 0;
  run.paused = false;
  run.deviationTicks = 0;
  run.firstStep = true;
  run.anchorClock.reset();
  run.stepsFollowed = 0;
}

}  // namespace

std::uint16_t MidiClockStep(std::uint16_t countdown, std::uint16_t stepTime) {
  ClockRun& run = Run();
  if (!run.running) return countdown;
  const std::int64_t now = dos::MidiClockNow();
  const std::int64_t deviation = std::int64_t{countdown} - stepTime;
  const auto straightStart = now - static_cast<std::int64_t>(std::llround(static_cast<double>(run.deviationTicks) * kTickNanos));
  std::int64_t straightTicks = stepTime;
  if (const auto clock = FollowedClock(now)) {
    TakeTempoOf(*clock);
    if (const auto toBeat = TicksToBeat(run, *clock, straightStart)) straightTicks = *toBeat;
    ++run.stepsFollowed;
  }
  const std::int64_t started = std::clamp<std::int64_t>(straightTicks + deviation, 0, 0xFFFF);
  // Whole nanoseconds a clock, so that the step's end is where the next step's first clock is planned.
  const auto spacing = std::llround(static_cast<double>(straightTicks) * kTickNanos / kClocksPerStep);
  if (run.countInLeft == 0 && run.opening) {
    Post(*run.opening, straightStart, 0, run.sixteenths);
    run.opening.reset();
  }
  Post(MidiClockPlan::Kind::Step, straightStart, spacing, 0, std::exchange(run.firstStep, false));
  if (run.countInLeft > 0) {
    --run.countInLeft;
  } else {
    ++run.sixteenths;
  }
  run.stepEnd = straightStart + kClocksPerStep * spacing;
  run.deviationTicks += deviation;
  return static_cast<std::uint16_t>(started);
}

void MidiClockGoesOn(int countInSteps) {
  const ClockRun& run = Run();
  const bool resume = run.paused && PlaybackState.CurrentStep == run.pausedStep &&
                      PlaybackState.RepeatCounter == run.pausedRepeat;
  BeginRun(countInSteps, resume ? MidiClockPlan::Kind::Resume : MidiClockPlan::Kind::Start);
}

void MidiClockStartsFromTheTop() { BeginRun(0, MidiClockPlan::Kind::Start); }

void MidiClockStops(bool pause, bool afterStep) {
  ClockRun& run = Run();
  if (!run.running) {
    run.paused = run.paused && pause;
    return;
  }
  run.running = false;
  Post(MidiClockPlan::Kind::Stop, afterStep ? run.stepEnd : dos::MidiClockNow());
  run.paused = pause;
  run.pausedStep = PlaybackState.CurrentStep;
  run.pausedRepeat = PlaybackState.RepeatCounter;
}

void EndMidiClock() {
  MidiClockStops(false);
  dos::StopMidiClock();
}

void StartFromMidiClock() {
  StopPlayback();  // to step 0 of the first repetition
  TakeTempoOfMaster();
  MidiClockStartsFromTheTop();
  PlaybackState.Playing = true;
}

void GoOnFromMidiClock() {
  if (PlaybackState.Playing) return;
  if (PlaybackState.CurrentStep > BarDefinition.LastStep) {
    PlaybackState.CurrentStep = 0;
    PlaybackState.RepeatCounter = 0;
  }
  TakeTempoOfMaster();
  MidiClockGoesOn();
  PlaybackState.Playing = true;
}

void StopFromMidiClock() {
  if (!PlaybackState.Playing) return;
  PlaybackState.Playing = false;
  MidiClockStops(true);
}
