#include "sound/card_voice_outputs.h"

#include <cstdint>

#include "common/start_settings_record.h"
#include "devices/device_access.h"
#include "sound/midi_drum_notes.h"
#include "sound/midi_output.h"
#include "sound/play_voice.h"
#include "sound/premixed_voices.h"
#include "sound/sound_mode.h"
#include "sound/voc_output.h"
#include "sound/voice_outputs.h"

namespace {

void PlayVocCode(std::uint8_t code) { PlayVoiceDma(Voice(code)); }
void PlaySpeakerVocCode(std::uint8_t code) { PlayVoiceSpeaker(Voice(code)); }

// Note-ons, 80 ms, then note-offs of all three drums, so a note can sound again next step.
// A failed DSP write ends the voice there: its box is shown once and the mode is the speaker.
void PlayMidiCode(std::uint8_t code) {
  const std::uint16_t port = StartSettings.SbPort;
  for (MidiDrum drum : MidiDrumsOfVoiceCode(code)) {
    if (drum != MidiDrum::None && !MidiNoteOn(port, MidiDrumNote(drum))) return;
  }
  DelayMs(kMidiStrokeMs);
  (void)(MidiNoteOff(port, MidiDrumNote(MidiDrum::Snare)) && MidiNoteOff(port, MidiDrumNote(MidiDrum::Bass)) &&
         MidiNoteOff(port, MidiDrumNote(MidiDrum::HiHat)));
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
