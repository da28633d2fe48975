#pragma once
// One premixed voice: what a step plays in the sample modes. Its samples lie in the PC's
// memory (card_memory.h), where the DMA controller reads them.

#include <array>
#include <cstdint>
#include <span>

constexpr std::size_t kVocHeaderSize = 26;
constexpr std::uint16_t kVoiceSamples = 2501;
// Past its length a voice holds this value: it adds nothing when voices are mixed.
constexpr std::uint8_t kVoiceUnused = 127;
constexpr std::uint8_t kVoiceZeroLine = 128;
// The rate of the shipped samples: time constant 165, 1000000 / 91 = 10989 Hz. The three
// samples are mixed into each other's voices, which play at the first input's rate, so all
// three need this one.
constexpr std::uint8_t kShippedTimeConstant = 165;

struct VoiceRecord {
  std::array<std::uint8_t, kVocHeaderSize> Header{};
  std::uint8_t TimeConstant = 0;  // 256 - 1000000 / sample rate
  std::uint16_t Length = 0;       // sample bytes to play, at most kVoiceSamples
  std::uint32_t SamplesAddress = 0;

  // The kVoiceSamples samples in the memory of the machine that is switched on.
  std::span<std::uint8_t, kVoiceSamples> Samples() const;
};
