#include "playback/practice_hooks.h"

#include <atomic>

namespace {

// Set from the desktop's thread, or from another that watches a playback (a benchmark).
std::atomic<StepOnsetListener> stepOnsetListener{nullptr};
std::atomic<PlayingKeyListener> playingKeyListener{nullptr};

}  // namespace

void SetStepOnsetListener(StepOnsetListener listener) { stepOnsetListener = listener; }
void SetPlayingKeyListener(PlayingKeyListener listener) { playingKeyListener = listener; }

void NoteStepOnset(const StepOnset& onset) {
  if (const StepOnsetListener listener = stepOnsetListener.load()) listener(onset);
}

void NotePlayingKey(std::uint16_t key) {
  if (const PlayingKeyListener listener = playingKeyListener.load()) listener(key);
}
