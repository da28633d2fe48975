/*
 * Folds the three marks of a step into one code, tells the observer and then sounds the code by
 * the mode in force. FM and speaker are driven here and block for the length of the stroke, while
 * the sample and MIDI modes go to the output that FindVoiceOutput returns, or stay silent if there
 * is none. The observer hears of the code even when no mode is set.
 */
#include "sound/play_voice.h"

#include <utility>

#include "common/playback_state.h"
#include "devices/device_access.h"
#include "sound/fm_rhythm.h"
#include "sound/pc_speaker.h"
#include "sound/sound_mode.h"
#include "sound/voice_outputs.h"

namespace {

constexpr unsigned kFmStrokeMs = 80;
constexpr unsigned kSpeakerStrokeMs = 70;
constexpr std::uint16_t kSpeakerBassHz = 50;
constexpr std::uint16_t kSpeakerSnareHz = 500;

// Keys the drums of the code, then releases them with rhythm mode left on.
void PlayFm(std::uint8_t code) {
  FmWrite(kFmRhythmRegister, code);
  DelayMs(kFmStrokeMs);
  FmWrite(kFmRhythmRegister, kVoiceRhythmOn);
}

// The bass drum covers the snare; the hi-hat is not heard.
void PlaySpeaker(std::uint8_t code) {
  // With neither drum set no tone starts, yet the pause still runs, so a silent step takes as long
  // as a struck one.
  if (code & kVoiceBass) {
    SpeakerTone(kSpeakerBassHz);
  } else if (code & kVoiceSnare) {
    SpeakerTone(kSpeakerSnareHz);
  }
  DelayMs(kSpeakerStrokeMs);
  SpeakerOff();
}

VoiceObserver& Observer() {
  static VoiceObserver observer;
  return observer;
}

}  // namespace

void SetVoiceObserver(VoiceObserver observer) { Observer() = std::move(observer); }

std::uint8_t VoiceCode(char bassMark, char snareMark, char hiHatMark) {
  std::uint8_t code = kVoiceRhythmOn;
  if (bassMark == 'B' || PlaybackSettings.DbOn) code |= kVoiceBass;
  if (snareMark == 'S') code |= kVoiceSnare;
  if (hiHatMark == 'X') code |= kVoiceHiHat;
  return code;
}

void PlayVoice(char bassMark, char snareMark, char hiHatMark) {
  const std::uint8_t code = VoiceCode(bassMark, snareMark, hiHatMark);
  if (const VoiceObserver& observer = Observer()) observer(code);
  // Read once, so that the case and the lookup below agree if the mode changes meanwhile.
  switch (const std::int16_t mode = SoundMode.load()) {
    case smFm:
      PlayFm(code);
      break;
    case smSpeaker:
      PlaySpeaker(code);
      break;
    case smVoc:
    case smMidi:
    case smSpeakerVoc:
      if (const VoiceOutput* output = FindVoiceOutput(mode)) output->PlayVoiceCode(code);
      break;
    default:
      break;  // no mode: no sound
  }
}
