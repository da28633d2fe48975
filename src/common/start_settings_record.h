#pragma once
// The start settings the program runs with: the sound card's resources, the speaker sample
// pause, the MIDI program and drum notes. KLOPF.INI fills them at start-up; the sound outputs
// read them.

#include <cstdint>

struct StartSettingsRecord {
  bool MidiVocOk = false;  // the card allows sample and MIDI output
  std::uint8_t SbIrq = 0;
  std::uint16_t SbPort = 0;
  std::uint8_t SbDma = 0;
  std::int16_t SpeakerVocDelay = 0;  // empty wait-loop passes after each speaker sample block
  std::int16_t MidiProgram = 0;
  std::int16_t MidiNoteHiHat = 0;
  std::int16_t MidiNoteSnare = 0;
  std::int16_t MidiNoteBass = 0;
};

extern StartSettingsRecord StartSettings;
