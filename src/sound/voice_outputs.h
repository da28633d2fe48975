#pragma once
// The outputs of the sound modes that the sample, MIDI and card driver code provide: how a
// step's VoiceCode sounds in that mode and how the metronome click starts and ends. The FM and
// speaker modes need none; a mode whose output is not present stays silent and is refused.
// The click functions run inside the timer interrupt with interrupts disabled.

#include <cstdint>

struct VoiceOutput {
  void (*PlayVoiceCode)(std::uint8_t code) = nullptr;  // returns when the mode's output is done
  void (*ClickOn)() = nullptr;
  void (*ClickOff)() = nullptr;
};

// For smVoc, smMidi and smSpeakerVoc.
void SetVoiceOutput(std::int16_t mode, const VoiceOutput& output);
// The output of that mode, or nullptr when none is present.
const VoiceOutput* FindVoiceOutput(std::int16_t mode);
