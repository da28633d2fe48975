#pragma once
// Aligning drummed taps to the step grid. A recording keeps its taps as the values of
// RecordCountdown at which they were taken (the countdown runs down from 30000 at the first
// tap), and the countdown value at which every step begins. QuantiseTaps gives each step at most
// one tap, the first that lies within the grid's tolerance of the step's start, writes the hits
// into the bar player's rows and sets the hi-hat pattern of the grid.

#include <array>
#include <cstdint>
#include <vector>

class TBarPlayer;

// The radio buttons of "Noten ausrichten", in their order.
enum class NoteGrid : std::uint16_t { Eighths = 0, Sixteenths = 1, Triplets = 2 };

// One tap: 'B' (bass drum, F9) or 'S' (snare, F10), and RecordCountdown when it was taken.
struct TapRecord {
  char Drum;
  std::uint16_t Time;
};

constexpr int kMaxRecordedSteps = 127;
constexpr std::size_t kMaxTaps = 127;
// RecordCountdown at the first tap: no recording lasts longer.
constexpr std::uint16_t kRecordWindowMs = 30000;

struct RecordedTaps {
  std::vector<TapRecord> Taps;  // in the order of tapping, at most kMaxTaps
  // BeatTimes[k]: RecordCountdown at which step k begins (16-bit arithmetic, so steps that
  // begin 30 seconds or more after the first tap wrap to large values and are passed at once).
  std::array<std::uint16_t, kMaxRecordedSteps> BeatTimes{};
  int StepCount = 0;
  std::uint16_t StepLength = 0;  // ms

  RecordedTaps(int stepCount, std::uint16_t stepLength);
  // Keeps the tap unless the record is full; false when it was not kept.
  bool add(char drum, std::uint16_t time);
};

// The bar player's rows for steps 0..StepCount-1 from the taps, and BarDefinition's hi-hat
// marks: every step for triplets, every even step otherwise. BarDefinition.LastStep must be
// StepCount - 1. `dropped`, when given, gets the indexes of the taps that set no step.
void QuantiseTaps(const RecordedTaps& taps, NoteGrid grid, TBarPlayer& player,
                  std::vector<std::size_t>* dropped = nullptr);
