#pragma once
// Creative Voice Files (VOC): a 26-byte header, then data blocks of a type byte, three length
// bytes and a body. A voice takes the samples of the file's last sound block; blocks the
// program cannot play are named on the text screen and skipped. What the program goes on
// with although it is not right (no VOC header, a rate other than the shipped samples') is a
// notice that is kept beyond the screen (ReportNotice).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sound/voice_record.h"

// One file as read, held apart from the voices, so that a set of files that fails leaves the
// voices as they were.
struct VocSample {
  std::array<std::uint8_t, kVocHeaderSize> Header{};
  std::uint8_t TimeConstant = 0;
  std::uint16_t Length = 0;
  std::array<std::uint8_t, kVoiceSamples> Samples{};
  // Why the file cannot be used: it cannot be opened or read, is packed, or ends inside its
  // header or a block's fixed fields. Empty when it can.
  std::string Failure;
};

VocSample ReadVocSample(std::string_view name);
// The sample's header, time constant, length and samples into the voice.
void PutVocSample(VoiceRecord& voice, const VocSample& sample);
// Fills the voice from the file; the failure (and the voice as it was) when it cannot be used.
std::string ReadVocFile(VoiceRecord& voice, std::string_view name);
