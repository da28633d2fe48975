#include "config/practice_settings_file.h"

#include <cstdio>
#include <variant>

#include "common/practice_settings.h"
#include "common/user_messages.h"
#include "config/settings_lines.h"
#include "dos/dos_files.h"
#include "dos/file_replacement.h"
#include "tv/integer_text.h"

namespace {

using Field = std::variant<bool PracticeSettingsRecord::*, std::uint8_t PracticeSettingsRecord::*,
                           std::int16_t PracticeSettingsRecord::*>;

struct Key {
  std::string_view section;
  std::string_view name;
  Field field;
  int lowest = 0;  // numbers only
  int highest = 0;
};

// In the order of the file.
const Key kKeys[] = {
    {"Schlaege", "Messen", &PracticeSettingsRecord::TimeHits},
    {"Schlaege", "Hoerbar", &PracticeSettingsRecord::HitsSound},
    {"Klick", "An", &PracticeSettingsRecord::ClickOn},
    {"Klick", "Alle", &PracticeSettingsRecord::ClickEvery, 1, kMostClickEvery},
    {"Swing", "Prozent", &PracticeSettingsRecord::SwingPercent, kStraightSwing, kMostSwing},
    {"Trainer", "An", &PracticeSettingsRecord::TrainerOn},
    {"Trainer", "Von", &PracticeSettingsRecord::TrainerStartTempo, kLowestTrainerTempo, kHighestTrainerTempo},
    {"Trainer", "Bis", &PracticeSettingsRecord::TrainerEndTempo, kLowestTrainerTempo, kHighestTrainerTempo},
    {"Trainer", "Um", &PracticeSettingsRecord::TrainerStep, 1, kMostTrainerStep},
    {"Trainer", "Alle", &PracticeSettingsRecord::TrainerEveryBars, 1, kMostPracticeBars},
    {"Stille", "An", &PracticeSettingsRecord::GapOn},
    {"Stille", "Spielen", &PracticeSettingsRecord::GapPlayBars, 1, kMostPracticeBars},
    {"Stille", "Still", &PracticeSettingsRecord::GapSilentBars, 1, kMostPracticeBars},
};

constexpr std::string_view kTemporaryName = "~uebini.tmp";

// True when the value could be read into the field.
bool Apply(const Key& key, std::string_view value, PracticeSettingsRecord& settings) {
  if (const auto* flag = std::get_if<bool PracticeSettingsRecord::*>(&key.field)) {
    if (value != "J" && value != "j" && value != "N" && value != "n") return false;
    settings.*(*flag) = value == "J" || value == "j";
    return true;
  }
  std::int16_t number = 0;
  if (!StrToInt16(value, number) || number < key.lowest || number > key.highest) return false;
  std::visit(
      [&](auto member) {
        using Value = std::remove_reference_t<decltype(settings.*member)>;
        settings.*member = static_cast<Value>(number);
      },
      key.field);
  return true;
}

std::string ValueText(const Key& key, const PracticeSettingsRecord& settings) {
  if (const auto* flag = std::get_if<bool PracticeSettingsRecord::*>(&key.field)) return settings.*(*flag) ? "J" : "N";
  return std::visit([&](auto member) { return std::to_string(static_cast<int>(settings.*member)); }, key.field);
}

// The default of the key's setting into the settings.
void ApplyDefault(const Key& key, PracticeSettingsRecord& settings) {
  const PracticeSettingsRecord defaults;
  std::visit([&](auto member) { settings.*member = defaults.*member; }, key.field);
}

}  // namespace

void ReadPracticeSettings(std::string_view fileName) {
  PracticeSettings = PracticeSettingsRecord{};
  if (!dos::FileExists(fileName)) return;
  if (LoadSettingsLines(fileName)) {
    for (const Key& key : kKeys) {
      const std::string value = GetSetting(key.section, key.name);
      if (value.empty() || Apply(key, value, PracticeSettings)) continue;
      ApplyDefault(key, PracticeSettings);
      std::fprintf(stderr, "klopf: %s: [%s] %s=%s cannot be read; the default %s is taken\n",
                   std::string(fileName).c_str(), std::string(key.section).c_str(), std::string(key.name).c_str(),
                   value.c_str(), ValueText(key, PracticeSettings).c_str());
    }
  } else {
    std::fprintf(stderr, "klopf: %s cannot be read; the practice settings stay off\n", std::string(fileName).c_str());
  }
  ClearSettingsLines();
}

std::string PracticeSettingsText() {
  std::string text;
  std::string_view section;
  for (const Key& key : kKeys) {
    if (key.section != section) {
      section = key.section;
      text += "[" + std::string(section) + "]\r\n";
    }
    text += std::string(key.name) + "=" + ValueText(key, PracticeSettings) + "\r\n";
  }
  return text;
}

bool WritePracticeSettings(std::string_view fileName) {
  if (dos::ReplaceFileContent(fileName, PracticeSettingsText(), kTemporaryName) == dos::dos_error::kNone) return true;
  ReportError(MessageKind::Error, "Fehler beim Schreiben in " + std::string(fileName));
  return false;
}
