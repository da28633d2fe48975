#pragma once
// The current bar (BarDefinition): per step a snare and a bass drum probability (0..99) and a
// hi-hat mark, the last step's index and the bar's number, its key in the bar file. Also the
// current bar file's name (BarFileName) and the sorted numbers of its bars (BarIndex).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tv/tstringcollection.h"

constexpr int kMaxSteps = 128;
// The highest probability: the drum sounds every time.
constexpr int kMaxProbability = 99;

// One row of drum marks per step: 'S', 'B', 'X' or ' '.
using DrumRow = std::array<char, kMaxSteps>;

struct BarRecord {
  std::array<std::uint8_t, kMaxSteps> SnareProbability{};
  std::array<std::uint8_t, kMaxSteps> BassProbability{};
  DrumRow HiHatMarks{};
  std::int16_t LastStep = 0;  // the step count minus one
  std::string BarNumber;      // at most 3 characters, compared exactly
};

extern BarRecord BarDefinition;

// The current bar file, at most 79 characters.
extern std::string BarFileName;

// The numbers of the bars in the current bar file that begin with a digit, ascending by
// character codes, each once. BuildBarIndex makes a new one after every change of the bar
// file; nullptr before the first and after it is disposed of.
extern std::unique_ptr<TStringCollection> BarIndex;

constexpr std::size_t kBarNumberLength = 3;
constexpr std::string_view kStartBarNumber = "014";

// The built-in default bar "014", as the bar file writes it.
constexpr std::string_view kDefaultBarLine1 = "014  15 70009010701090101010901070109010";
constexpr std::string_view kDefaultBarLine2 = "        95001510950510109510151095101050";
constexpr std::string_view kDefaultBarLine3 = "        X X X X X X X X X X X X X X X X ";
