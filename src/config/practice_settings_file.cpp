/*
 * Moves the practice settings between the PracticeSettings record and a text file of sections and
 * keys. One key table, matched by index to kPracticeSettings, drives both directions. Reading goes
 * through the shared SettingsLines list: load, look up each key, apply its text, empty the list;
 * lines another caller had loaded are lost when the file exists. Writing builds the text straight
 * from the record and leaves that list alone.
 */
#include "config/practice_settings_file.h"

#include <array>
#include <cstdio>

#include "common/practice_settings.h"
#include "common/user_messages.h"
#include "config/settings_lines.h"
#include "dos/dos_files.h"
#include "dos/file_replacement.h"
#include "tv/integer_text.h"

namespace {

// The section and key of each setting, in the order of kPracticeSettings.
struct Key {
  std::string_view section;
  std::string_view name;
};
// The rows of one section must stay together, because PracticeSettingsText starts a new header
// whenever the section changes.
constexpr std::array<Key, kPracticeSettingCount> kKeys = {{
    {"Schlaege", "Messen"},
    {"Schlaege", "Hoerbar"},
    {"Klick", "An"},
    {"Klick", "Alle"},
    {"Swing", "Prozent"},
    {"Trainer", "An"},
    {"Trainer", "Von"},
    {"Trainer", "Bis"},
    {"Trainer", "Um"},
    {"Trainer", "Alle"},
    {"Stille", "An"},
    {"Stille", "Spielen"},
    {"Stille", "Still"},
}};

constexpr std::string_view kTemporaryName = "~uebini.tmp";

// True when the value could be read into the setting.
bool Apply(const PracticeSetting& setting, std::string_view value, PracticeSettingsRecord& settings) {
  if (setting.isFlag()) {
    if (value != "J" && value != "j" && value != "N" && value != "n") return false;
    return setting.set(settings, value == "J" || value == "j" ? 1 : 0);
  }
  std::int16_t number = 0;
  // The number reaches set only after it converted; a refusal by either makes the caller take the
  // default.
  return StrToInt16(value, number) && setting.set(settings, number);
}

std::string ValueText(const PracticeSetting& setting, const PracticeSettingsRecord& settings) {
  if (setting.isFlag()) return setting.get(settings) != 0 ? "J" : "N";
  return std::to_string(setting.get(settings));
}

}  // namespace

void ReadPracticeSettings(std::string_view fileName) {
  // Reset first, so that a missing or unreadable file leaves the defaults.
  PracticeSettings = PracticeSettingsRecord{};
  if (!dos::FileExists(fileName)) return;
  if (LoadSettingsLines(fileName)) {
    const PracticeSettingsRecord defaults;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      const Key& key = kKeys[i];
      const std::string value = GetSetting(key.section, key.name);
      // An empty value, from a missing key or from "Von=" alone, keeps the default without a
      // message.
      if (value.empty() || Apply(kPracticeSettings[i], value, PracticeSettings)) continue;
      kPracticeSettings[i].set(PracticeSettings, kPracticeSettings[i].get(defaults));
      std::fprintf(stderr, "klopf: %s: [%s] %s=%s cannot be read; the default %s is taken\n",
                   std::string(fileName).c_str(), std::string(key.section).c_str(), std::string(key.name).c_str(),
                   value.c_str(), ValueText(kPracticeSettings[i], PracticeSettings).c_str());
    }
  } else {
    std::fprintf(stderr, "klopf: %s cannot be read; the practice settings stay off\n", std::string(fileName).c_str());
  }
  ClearSettingsLines();
}

std::string PracticeSettingsText() {
  std::string text;
  std::string_view section;
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    // The section starts empty, so the first row writes "[Schlaege]"; the second row has the same
    // section and adds only its key line.
    if (kKeys[i].section != section) {
      section = kKeys[i].section;
      text += "[" + std::string(section) + "]\r\n";
    }
    text += std::string(kKeys[i].name) + "=" + ValueText(kPracticeSettings[i], PracticeSettings) + "\r\n";
  }
  return text;
}

bool WritePracticeSettings(std::string_view fileName) {
  if (dos::ReplaceFileContent(fileName, PracticeSettingsText(), kTemporaryName) == dos::dos_error::kNone) return true;
  ReportError(MessageKind::Error, "Fehler beim Schreiben in " + std::string(fileName));
  return false;
}
