/*
 * Gives a voice's samples as a fixed-length view of machine memory, without copying.
 */
#include "sound/voice_record.h"

#include "devices/device_access.h"

std::span<std::uint8_t, kVoiceSamples> VoiceRecord::Samples() const {
  return std::span<std::uint8_t, kVoiceSamples>(devices::TheMachine().memory().at(SamplesAddress), kVoiceSamples);
}
