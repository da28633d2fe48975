/*
 * Moves the start settings between the shared records and the line list of settings_lines, which
 * is the buffer for both directions. Reading loads the list, takes each value out as text,
 * converts and checks it, and stores it in StartSettings, SoundMode or BarFileName. Writing starts
 * from an empty list, puts each value in as text and saves the list as a whole. The list belongs
 * to the whole program, so a completed read and every write leave it empty.
 */
#include "config/start_settings.h"

#include <cstdint>
#include <string>

#include "common/bar_definition.h"
#include "config/hex_setting.h"
#include "config/settings_lines.h"
#include "dos/dos_console.h"
#include "dos/dos_files.h"
#include "sound/sb_detection.h"
#include "sound/sound_mode.h"
#include "tv/integer_text.h"

namespace {

// Section and key names are matched with their case, and reading and writing share these
// constants, so a changed spelling no longer finds the entries of existing files.
constexpr std::string_view kCardSection = "SBSlot";
constexpr std::string_view kFilesSection = "Files";
constexpr std::string_view kMidiSection = "Midi";

constexpr std::string_view kMidiVocOkKey = "Midi+Voc-OK";
constexpr std::string_view kIrqKey = "IRQ";
constexpr std::string_view kPortKey = "Port";
constexpr std::string_view kDmaKey = "DMA";
constexpr std::string_view kSoundKey = "Sound";
constexpr std::string_view kSpeakerVocDelayKey = "SpeakerVocDelay";
constexpr std::string_view kConfigKey = "Config";
constexpr std::string_view kProgramKey = "PROGRAMM_NR";
constexpr std::string_view kHiHatKey = "M_HH";
constexpr std::string_view kSnareKey = "M_SNARE";
constexpr std::string_view kBassKey = "M_BD";

constexpr std::string_view kWriteError = "Fehler beim Schreiben in klopf.ini";

// These equal the values that SetFirstStartSettings assigns, so a replaced bad value matches a
// first start.
constexpr std::uint16_t kDefaultPort = 0x220;
constexpr std::int16_t kDefaultSpeakerVocDelay = 200;
constexpr std::int16_t kDefaultMidiProgram = 0;
constexpr std::int16_t kDefaultHiHatNote = 42;
constexpr std::int16_t kDefaultSnareNote = 38;
constexpr std::int16_t kDefaultBassNote = 35;

// Changes only the letters a to z, which lets "j" count as "J" for the yes/no key.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A MIDI data byte: 0..127 (a higher byte would be taken for a status byte).
constexpr std::int16_t kMaxMidiValue = 127;

// The bad-value message of a key on the text screen, which waits for Return.
void TellBadValue(std::string_view key) {
  dos::WriteLine("Fehler in klopf.ini : " + std::string(key));
  dos::ReadLine();
}

// A decimal value; a value that does not convert or lies outside `lowest`..`highest` is told
// and gives `fallback`.
void ApplyInteger(std::string_view section, std::string_view key, std::int16_t& field, std::int16_t fallback,
                  std::int16_t lowest = INT16_MIN, std::int16_t highest = INT16_MAX) {
  const std::string value = GetSetting(section, key);
  // A missing or empty entry is no error: the field keeps its value and no message appears.
  if (value.empty()) return;
  std::int16_t read = 0;
  // Both the conversion and the range must hold. A MIDI note of "200" converts but exceeds 127, so
  // it is told and the fallback is stored.
  if (StrToInt16(value, read) && read >= lowest && read <= highest) {
    field = read;
    return;
  }
  TellBadValue(key);
  field = fallback;
}

void ApplyMidiValue(std::string_view key, std::int16_t& field, std::int16_t fallback) {
  ApplyInteger(kMidiSection, key, field, fallback, 0, kMaxMidiValue);
}

void ApplyHex(std::string_view key, auto& field) {
  const std::string value = GetSetting(kCardSection, key);
  // ParseHexSetting returns 16 bits, and the cast narrows them to the field's own type, one byte
  // for IRQ and DMA. Malformed text gives 0 without a message.
  if (!value.empty()) field = static_cast<std::remove_reference_t<decltype(field)>>(ParseHexSetting(value));
}

}  // namespace

void ReadStartSettings(std::string_view fileName) {
  // Returning here, before any assignment, keeps all settings as they were.
  if (!LoadSettingsLines(dos::CutFileName(fileName))) return;
  // Anything but "J" or "j" switches the output off, a missing entry included.
  StartSettings.MidiVocOk = Upper(GetSetting(kCardSection, kMidiVocOkKey)) == "J";
  ApplyHex(kIrqKey, StartSettings.SbIrq);
  ApplyHex(kPortKey, StartSettings.SbPort);
  // Tests the field and not the text, so a port that stayed unchanged for lack of an entry is
  // checked as well.
  if (!IsSoundBlasterBasePort(StartSettings.SbPort)) {  // MIDI and samples would go to other chips
    TellBadValue(kPortKey);
    StartSettings.SbPort = kDefaultPort;
  }
  ApplyHex(kDmaKey, StartSettings.SbDma);
  // A mode of 0 means that the word names no sound mode.
  if (const std::int16_t mode = SoundModeOfSettingsWord(GetSetting(kCardSection, kSoundKey)); mode != 0) {
    SoundMode = mode;
  } else {  // without a mode the program would start silent
    TellBadValue(kSoundKey);
    SoundMode = smFm;
  }
  // Unlike the MIDI values, a missing pause takes its default here, because ApplyInteger leaves
  // the field alone when there is no entry.
  if (GetSetting(kCardSection, kSpeakerVocDelayKey).empty()) StartSettings.SpeakerVocDelay = kDefaultSpeakerVocDelay;
  ApplyInteger(kCardSection, kSpeakerVocDelayKey, StartSettings.SpeakerVocDelay, kDefaultSpeakerVocDelay);
  // Without an entry the current bar file name stays; otherwise it passes through CutFileName, as
  // the settings file's own name does.
  if (const std::string config = GetSetting(kFilesSection, kConfigKey); !config.empty()) {
    BarFileName = dos::CutFileName(config);
  }
  ApplyMidiValue(kProgramKey, StartSettings.MidiProgram, kDefaultMidiProgram);
  ApplyMidiValue(kHiHatKey, StartSettings.MidiNoteHiHat, kDefaultHiHatNote);
  ApplyMidiValue(kSnareKey, StartSettings.MidiNoteSnare, kDefaultSnareNote);
  ApplyMidiValue(kBassKey, StartSettings.MidiNoteBass, kDefaultBassNote);
  ClearSettingsLines();
}

void WriteStartSettings(std::string_view fileName) {
  // Lines left from earlier use would otherwise end up in the new file.
  ClearSettingsLines();
  // Each new key goes directly behind its section header, so the file shows the calls in reverse:
  // SpeakerVocDelay comes first in its section and this key last.
  PutSetting(kCardSection, kMidiVocOkKey, StartSettings.MidiVocOk ? "J" : "N");
  PutSetting(kCardSection, kIrqKey, FormatHexSetting(StartSettings.SbIrq));
  PutSetting(kCardSection, kPortKey, FormatHexSetting(StartSettings.SbPort));
  PutSetting(kCardSection, kDmaKey, FormatHexSetting(StartSettings.SbDma));
  PutSetting(kCardSection, kSoundKey, SoundModeSettingsWord(SoundMode.load()));
  // Written in decimal because ApplyInteger reads it back, while the card resources above use the
  // hexadecimal form that ApplyHex expects.
  PutSetting(kCardSection, kSpeakerVocDelayKey, std::to_string(StartSettings.SpeakerVocDelay));
  PutSetting(kFilesSection, kConfigKey, BarFileName);
  PutSetting(kMidiSection, kProgramKey, std::to_string(StartSettings.MidiProgram));
  PutSetting(kMidiSection, kHiHatKey, std::to_string(StartSettings.MidiNoteHiHat));
  PutSetting(kMidiSection, kBassKey, std::to_string(StartSettings.MidiNoteBass));
  PutSetting(kMidiSection, kSnareKey, std::to_string(StartSettings.MidiNoteSnare));
  // A file that cannot be written is not there at all, so the next start detects again.
  if (!SaveSettingsLines(dos::CutFileName(fileName))) {
    dos::WriteLine(std::string(kWriteError));
    dos::ReadLine();
  }
  ClearSettingsLines();
}
