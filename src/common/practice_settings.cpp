#include "common/practice_settings.h"

PracticeSettingsRecord PracticeSettings;

bool PracticeChangesPlayback() {
  return PracticeSettings.HitsSound || PracticeSettings.ClickOn ||
         PracticeSettings.SwingPercent != kStraightSwing || PracticeSettings.TrainerOn ||
         PracticeSettings.GapOn;
}
