#pragma once
// The eight premixed voices, one per VoiceCode: the three drum samples, their mixes, and the
// empty voice. The card plays one sample at a time, so every combination a step can ask for
// is mixed once at load time and a step plays exactly one voice.

#include <cstdint>
#include <string>
#include <string_view>

#include "sound/voice_record.h"

// The voice of a VoiceCode (0x20, 0x21, 0x28, 0x29, 0x30, 0x31, 0x38, 0x39); the program-wide
// record, kept for the whole run.
VoiceRecord& Voice(std::uint8_t voiceCode);

// Reads the three sample files and builds all eight voices. When a file cannot be used, its
// failure's text, and every voice stays as it was; empty when the voices were built.
std::string LoadVoices(std::string_view bassName, std::string_view snareName, std::string_view hiHatName);

// target := a + b - 127 per sample, limited to 1..255, as long as the longer input; header and
// time constant of a.
void MixVoices(VoiceRecord& target, const VoiceRecord& a, const VoiceRecord& b);
