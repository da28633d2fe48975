/*
 * Holds the one settings record and a table through which callers read and write its bool, 8-bit
 * and 16-bit fields as plain int. Each row pairs a pointer to member with a range, so get, set and
 * the range check need no code per setting.
 */
#include "common/practice_settings.h"

PracticeSettingsRecord PracticeSettings;

// Swing has no flag of its own: a percentage other than 50 counts as switched on.
bool PracticeChangesPlayback() {
  return PracticeSettings.HitsSound || PracticeSettings.ClickOn ||
         PracticeSettings.SwingPercent != kStraightSwing || PracticeSettings.TrainerOn ||
         PracticeSettings.GapOn;
}

// The rows must keep the order of PracticeSettingIndex. Flags leave out the range and so get 0..1.
const std::array<PracticeSetting, kPracticeSettingCount> kPracticeSettings = {{
    {&PracticeSettingsRecord::TimeHits},
    {&PracticeSettingsRecord::HitsSound},
    {&PracticeSettingsRecord::ClickOn},
    {&PracticeSettingsRecord::ClickEvery, 1, kMostClickEvery},
    {&PracticeSettingsRecord::SwingPercent, kStraightSwing, kMostSwing},
    {&PracticeSettingsRecord::TrainerOn},
    {&PracticeSettingsRecord::TrainerStartTempo, kLowestTrainerTempo, kHighestTrainerTempo},
    {&PracticeSettingsRecord::TrainerEndTempo, kLowestTrainerTempo, kHighestTrainerTempo},
    {&PracticeSettingsRecord::TrainerStep, 1, kMostTrainerStep},
    {&PracticeSettingsRecord::TrainerEveryBars, 1, kMostPracticeBars},
    {&PracticeSettingsRecord::GapOn},
    {&PracticeSettingsRecord::GapPlayBars, 1, kMostPracticeBars},
    {&PracticeSettingsRecord::GapSilentBars, 1, kMostPracticeBars},
}};

int PracticeSetting::get(const PracticeSettingsRecord& settings) const {
  return std::visit([&](auto field) { return static_cast<int>(settings.*field); }, member);
}

bool PracticeSetting::set(PracticeSettingsRecord& settings, int value) const {
  // Tested on the int before the cast narrows it: 300 for an 8-bit field is refused instead of
  // being stored as 44.
  if (value < lowest || value > highest) return false;
  std::visit(
      [&](auto field) {
        using Value = std::remove_reference_t<decltype(settings.*field)>;
        settings.*field = static_cast<Value>(value);
      },
      member);
  return true;
}
