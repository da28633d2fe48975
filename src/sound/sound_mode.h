#pragma once
// The sound modes: how the drums sound, one mode in force at a time (SoundMode). It comes from
// the start settings, the sound dialog changes it, and the card driver falls back to the
// speaker when the card stops answering; 0 (before the settings are read) makes no sound.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "text/cp437.h"

constexpr std::int16_t smVoc = 1;         // premixed samples on the Sound Blaster through DMA
constexpr std::int16_t smFm = 2;          // the FM chip's rhythm section
constexpr std::int16_t smSpeaker = 3;     // fixed tones on the PC speaker
constexpr std::int16_t smMidi = 4;        // MIDI notes through the card's MIDI port
constexpr std::int16_t smSpeakerVoc = 5;  // premixed samples through the PC speaker

// The mode in force; read by the timer interrupt's click.
extern std::atomic<std::int16_t> SoundMode;

// The word of the settings file ("VOC", "FM" ...), "" for no mode.
std::string_view SoundModeSettingsWord(std::int16_t mode);
// The mode of a settings word, compared case-insensitively as a whole; 0 for none.
std::int16_t SoundModeOfSettingsWord(std::string_view word);
// The text of the status information view ("Voc", "FM", "Speaker", "Midi", "Speaker-Voc").
std::string_view SoundModeStatusText(std::int16_t mode);

// The sound dialog's refusal of a new mode: sample and MIDI output need a card set up for
// them (MidiVocOk of the start settings), and every mode needs its output to be present.
bool SoundModeRefused(std::int16_t mode);
constexpr std::string_view kSoundModeRefusedText =
    "Dieser Klang wird wegen der Soundkarteneinstellungen nicht unterstützt !"_cp437;
