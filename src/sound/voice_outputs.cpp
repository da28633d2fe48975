/*
 * Keeps one output per sample or MIDI mode in a table indexed by the mode number; other modes are
 * ignored or answered with nullptr.
 */
#include "sound/voice_outputs.h"

#include <array>

#include "sound/sound_mode.h"

namespace {

std::array<VoiceOutput, 6>& Outputs() {
  static std::array<VoiceOutput, 6> outputs{};
  return outputs;
}

bool HasSlot(std::int16_t mode) { return mode == smVoc || mode == smMidi || mode == smSpeakerVoc; }

}  // namespace

void SetVoiceOutput(std::int16_t mode, const VoiceOutput& output) {
  if (HasSlot(mode)) Outputs()[static_cast<std::size_t>(mode)] = output;
}

const VoiceOutput* FindVoiceOutput(std::int16_t mode) {
  if (!HasSlot(mode)) return nullptr;
  const VoiceOutput& output = Outputs()[static_cast<std::size_t>(mode)];
  // PlayVoiceCode alone decides presence; the click pointers are not checked.
  return output.PlayVoiceCode != nullptr ? &output : nullptr;
}
