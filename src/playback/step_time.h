#pragma once
// The time of one sixteenth-note step at a tempo: 15000 / tempo ms, rounded to the nearest
// millisecond, halves away from zero (tempo 80: 188 ms).

#include <cstdint>

// A tempo of 0 or below has no step time: then `previous` stays in force.
std::uint16_t StepTimeMs(double tempo, std::uint16_t previous);

constexpr std::uint16_t kStartStepTimeMs = 188;  // tempo 80
