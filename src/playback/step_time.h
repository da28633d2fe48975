#pragma once
// The time of one sixteenth-note step at a tempo: 15000 / tempo ms, rounded to the nearest
// millisecond, halves away from zero (tempo 80: 188 ms). With swing, a pair of steps keeps the
// time of two, and its first step takes the swing's share of it.

#include <cstdint>

// A tempo of 0 or below has no step time: then `previous` stays in force.
std::uint16_t StepTimeMs(double tempo, std::uint16_t previous);

constexpr std::uint16_t kStartStepTimeMs = 188;  // tempo 80

// Where a step stands in the pairs of sixteenths that swing shapes.
enum class SwingPart : std::uint8_t {
  Unpaired,  // straight: no swing, or the last step of a bar of an odd number of steps
  First,     // takes `percent` of the pair, rounded to the millisecond, halves away from zero
  Second,    // takes the rest of the pair
};

// The time of a step of that part when a straight step lasts `stepTime` and the first of a pair
// takes `percent` of the two (50: both last `stepTime`).
std::uint16_t SwungStepTimeMs(std::uint16_t stepTime, SwingPart part, int percent);
