#pragma once
// The one call through which every drum sound is made: a step's bass drum, snare and hi-hat
// marks folded into a VoiceCode and sounded in the SoundMode in force.

#include <cstdint>
#include <functional>

// VoiceCode bits; they follow the FM chip's rhythm register.
constexpr std::uint8_t kVoiceRhythmOn = 0x20;  // always set
constexpr std::uint8_t kVoiceBass = 0x10;
constexpr std::uint8_t kVoiceSnare = 0x08;
constexpr std::uint8_t kVoiceHiHat = 0x01;

// 'B', 'S', 'X' mark a sounding drum; DbOn adds the bass drum to every code.
std::uint8_t VoiceCode(char bassMark, char snareMark, char hiHatMark);
// Sounds the code of the marks and returns when the mode's output is done (about 84 ms in
// FM, 70 ms on the speaker).
void PlayVoice(char bassMark, char snareMark, char hiHatMark);

// Told every VoiceCode that PlayVoice sounds, before it sounds (offline rendering writes the
// steps' drums as MIDI notes); an empty function removes it.
using VoiceObserver = std::function<void(std::uint8_t code)>;
void SetVoiceObserver(VoiceObserver observer);
