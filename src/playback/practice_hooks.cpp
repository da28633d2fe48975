#include "playback/practice_hooks.h"

namespace {

StepOnsetListener stepOnsetListener = nullptr;
PlayingKeyListener playingKeyListener = nullptr;

}  // namespace

void SetStepOnsetListener(StepOnsetListener listener) { stepOnsetListener = listener; }
StepOnsetListener StepOnsetListenerInForce() { return stepOnsetListener; }
void SetPlayingKeyListener(PlayingKeyListener listener) { playingKeyListener = listener; }

void NoteStepOnset(const StepOnset& onset) {
  if (stepOnsetListener != nullptr) stepOnsetListener(onset);
}

void NotePlayingKey(std::uint16_t key) {
  if (playingKeyListener != nullptr) playingKeyListener(key);
}
