/*
 * Fills the start settings with fixed values and lets a replaceable detection function supply the
 * card's resources and MidiVocOk.
 */
#include "config/first_start.h"

#include "common/bar_definition.h"
#include "config/start_settings.h"
#include "sound/sound_mode.h"

namespace {

constexpr std::uint16_t kNoCardPort = 0x220;
constexpr std::uint8_t kNoCardIrq = 7;
constexpr std::uint8_t kNoCardDma = 1;

// Leaves the three outputs alone; the caller fills them when the result is false.
bool NoDetection(std::uint16_t&, std::uint8_t&, std::uint8_t&) {
  StartSettings.MidiVocOk = false;
  return false;
}

SoundCardDetection theDetection = NoDetection;

}  // namespace

void SetSoundCardDetection(SoundCardDetection detection) { theDetection = detection ? detection : NoDetection; }

bool SetFirstStartSettings() {
  BarFileName = "config.tkt";
  StartSettings.MidiProgram = 0;
  StartSettings.MidiNoteHiHat = 42;
  StartSettings.MidiNoteBass = 35;
  StartSettings.MidiNoteSnare = 38;
  // The detection writes straight into the settings record through its reference parameters.
  const bool found = theDetection(StartSettings.SbPort, StartSettings.SbIrq, StartSettings.SbDma);
  // Replaces all three card values together, so no mix of old and default resources remains.
  if (!found) {
    StartSettings.SbIrq = kNoCardIrq;
    StartSettings.SbPort = kNoCardPort;
    StartSettings.SbDma = kNoCardDma;
  }
  SoundMode = smFm;
  StartSettings.SpeakerVocDelay = 200;
  return found;
}
