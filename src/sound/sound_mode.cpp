/*
 * Translates mode numbers to their names and back, and tells whether a mode has to be refused. The
 * mode number is the index into kNames, so a new mode needs its entry at the same place and the
 * bounds in IsMode and SoundModeOfSettingsWord moved.
 */
#include "sound/sound_mode.h"

#include <array>

#include "common/start_settings_record.h"
#include "sound/voice_outputs.h"

std::atomic<std::int16_t> SoundMode{0};

namespace {

struct ModeNames {
  std::string_view settingsWord;
  std::string_view statusText;
};

constexpr std::array<ModeNames, 6> kNames = {{
    {"", ""},
    {"VOC", "Voc"},
    {"FM", "FM"},
    {"SPEAKER", "Speaker"},
    {"MIDI", "Midi"},
    {"SPEAKERVOC", "Speaker-Voc"},
}};

bool IsMode(std::int16_t mode) { return mode >= smVoc && mode <= smSpeakerVoc; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string_view SoundModeSettingsWord(std::int16_t mode) {
  return IsMode(mode) ? kNames[static_cast<std::size_t>(mode)].settingsWord : std::string_view();
}

std::int16_t SoundModeOfSettingsWord(std::string_view word) {
  for (std::int16_t mode = smVoc; mode <= smSpeakerVoc; ++mode) {
    const std::string_view name = kNames[static_cast<std::size_t>(mode)].settingsWord;
    // Lengths must agree first, so word[i] stays in range and an empty word matches nothing. Only
    // the given word is raised to upper case, as the table holds capitals: "midi" finds "MIDI".
    if (name.size() != word.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = Upper(word[i]) == name[i];
    if (same) return mode;
  }
  return 0;
}

std::string_view SoundModeStatusText(std::int16_t mode) {
  return IsMode(mode) ? kNames[static_cast<std::size_t>(mode)].statusText : std::string_view();
}

bool SoundModeRefused(std::int16_t mode) {
  if ((mode == smVoc || mode == smMidi) && !StartSettings.MidiVocOk) return true;
  // These two are driven without a VoiceOutput, so there is none to look for.
  if (mode == smFm || mode == smSpeaker) return false;
  return FindVoiceOutput(mode) == nullptr;
}
