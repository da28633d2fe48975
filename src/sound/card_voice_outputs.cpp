#include "sound/card_voice_outputs.h"

#include <array>
#include <cstdint>

#include "config/start_settings.h"
#include "devices/device_access.h"
#include "sound/midi_output.h"
#include "sound/play_voice.h"
#include "sound/premixed_voices.h"
#include "sound/sound_mode.h"
#include "sound/voc_output.h"
#include "sound/voice_outputs.h"

namespace {

constexpr unsigned kMidiStrokeMs = 80;

enum class Drum : std::uint8_t { None, Bass, Snare, HiHat };

struct NoteOrder {
  std::uint8_t code;
  std::array<Drum, 3> notes;
};

// The note-ons of each code, in the order they are sent.
constexpr std::array<NoteOrder, 8> kNoteOrders = {{
    {0x20, {Drum::None, Drum::None, Drum::None}},
    {0x21, {Drum::HiHat, Drum::None, Drum::None}},
    {0x28, {Drum::Snare, Drum::None, Drum::None}},
    {0x29, {Drum::HiHat, Drum::Snare, Drum::None}},
    {0x30, {Drum::Bass, Drum::None, Drum::None}},
    {0x31, {Drum::HiHat, Drum::Bass, Drum::None}},
    {0x38, {Drum::Snare, Drum::Bass, Drum::None}},
    {0x39, {Drum::Snare, Drum::Bass, Drum::HiHat}},
}};

std::uint8_t NoteOf(Drum drum) {
  switch (drum) {
    case Drum::Bass:
      return static_cast<std::uint8_t>(StartSettings.MidiNoteBass & 0xFF);
    case Drum::Snare:
      return static_cast<std::uint8_t>(StartSettings.MidiNoteSnare & 0xFF);
    case Drum::HiHat:
      return static_cast<std::uint8_t>(StartSettings.MidiNoteHiHat & 0xFF);
    case Drum::None:
      break;
  }
  return 0;
}

void PlayVocCode(std::uint8_t code) { PlayVoiceDma(Voice(code)); }
void PlaySpeakerVocCode(std::uint8_t code) { PlayVoiceSpeaker(Voice(code)); }

// Note-ons, 80 ms, then note-offs of all three drums, so a note can sound again next step.
// A failed DSP write ends the voice there: its box is shown once and the mode is the speaker.
void PlayMidiCode(std::uint8_t code) {
  const std::uint16_t port = StartSettings.SbPort;
  for (const NoteOrder& order : kNoteOrders) {
    if (order.code != code) continue;
    for (Drum drum : order.notes) {
      if (drum != Drum::None && !MidiNoteOn(port, NoteOf(drum))) return;
    }
  }
  DelayMs(kMidiStrokeMs);
  (void)(MidiNoteOff(port, NoteOf(Drum::Snare)) && MidiNoteOff(port, NoteOf(Drum::Bass)) &&
         MidiNoteOff(port, NoteOf(Drum::HiHat)));
}

void VocClickOn() { PlayVoiceDma(Voice(kVoiceRhythmOn | kVoiceHiHat)); }
void SpeakerVocClickOn() { PlayVoiceSpeaker(Voice(kVoiceRhythmOn | kVoiceHiHat)); }
void MidiClickOn() { (void)MidiNoteOn(StartSettings.SbPort, kMidiClickNote); }
void MidiClickOff() { (void)MidiNoteOff(StartSettings.SbPort, kMidiClickNote); }
void NoClickOff() {}

}  // namespace

void InstallCardVoiceOutputs() {
  SetVoiceOutput(smVoc, {PlayVocCode, VocClickOn, NoClickOff});
  SetVoiceOutput(smMidi, {PlayMidiCode, MidiClickOn, MidiClickOff});
  SetVoiceOutput(smSpeakerVoc, {PlaySpeakerVocCode, SpeakerVocClickOn, NoClickOff});
}
