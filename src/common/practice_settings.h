#pragma once
// The practice settings of the dialog "Üben": hits timed, a click while playing, swing, a tempo
// trainer and gap bars. Every one is off by default, and then playback, the screen, the files
// and the port bytes are exactly the drum computer's own. Kept across starts in a file of their
// own beside klopf.ini; klopf.ini is never touched by them.

#include <array>
#include <cstdint>
#include <variant>

struct PracticeSettingsRecord {
  // Time every hit of F9, F10 or a drum pad against the nearest step while a bar or song plays,
  // and show the result after Esc.
  bool TimeHits = false;
  // F9 and F10 sound while playing (else they sound only while nothing plays).
  bool HitsSound = false;

  // The timer's click on the first step of every group of ClickEvery steps while playing.
  bool ClickOn = false;
  std::uint8_t ClickEvery = 4;  // 1..16

  // The share of a pair of sixteenth steps that the first step takes, in percent: 50 is
  // straight (the steps to the tick), up to 75.
  std::uint8_t SwingPercent = 50;

  // From TrainerStartTempo to TrainerEndTempo in steps of TrainerStep every TrainerEveryBars
  // bars (up or down), then holding.
  bool TrainerOn = false;
  std::int16_t TrainerStartTempo = 80;
  std::int16_t TrainerEndTempo = 120;
  std::int16_t TrainerStep = 2;
  std::int16_t TrainerEveryBars = 4;

  // Play GapPlayBars bars, then keep time silently for GapSilentBars bars, again and again.
  bool GapOn = false;
  std::int16_t GapPlayBars = 4;
  std::int16_t GapSilentBars = 4;

  bool operator==(const PracticeSettingsRecord&) const = default;
};

constexpr std::uint8_t kStraightSwing = 50;
constexpr std::uint8_t kMostSwing = 75;
constexpr std::uint8_t kMostClickEvery = 16;
// What the dialog "Üben" and the settings file admit for the trainer and the silent bars.
constexpr std::int16_t kLowestTrainerTempo = 20;
constexpr std::int16_t kHighestTrainerTempo = 220;
constexpr std::int16_t kMostTrainerStep = 50;
constexpr std::int16_t kMostPracticeBars = 99;

extern PracticeSettingsRecord PracticeSettings;

// The settings one by one, as the dialog "Üben" and its file take them, in the order of both.
enum PracticeSettingIndex {
  kPracticeTimeHits,
  kPracticeHitsSound,
  kPracticeClickOn,
  kPracticeClickEvery,
  kPracticeSwing,
  kPracticeTrainerOn,
  kPracticeTrainerStart,
  kPracticeTrainerEnd,
  kPracticeTrainerStep,
  kPracticeTrainerEveryBars,
  kPracticeGapOn,
  kPracticeGapPlayBars,
  kPracticeGapSilentBars,
  kPracticeSettingCount
};

// One of them: a flag (0 or 1), or a number within lowest..highest.
struct PracticeSetting {
  std::variant<bool PracticeSettingsRecord::*, std::uint8_t PracticeSettingsRecord::*,
               std::int16_t PracticeSettingsRecord::*>
      member;
  int lowest = 0;
  int highest = 1;

  bool isFlag() const { return std::holds_alternative<bool PracticeSettingsRecord::*>(member); }
  int get(const PracticeSettingsRecord& settings) const;
  // False (and nothing changed) for a value outside the range.
  bool set(PracticeSettingsRecord& settings, int value) const;
};

extern const std::array<PracticeSetting, kPracticeSettingCount> kPracticeSettings;

// True when any setting changes what playback does (the hits' timing alone does not).
bool PracticeChangesPlayback();
