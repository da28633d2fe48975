#pragma once
// The mixer places every device's output on one timeline of 48 kHz samples.
//
// Devices render lazily: before a device changes its state at sample position p, it asks the
// mixer to sync it to p, so the output up to p is made from the old state and the change takes
// effect exactly at p. mixTo() then sums every source up to a position and hands the result on.
// The mixer is not thread-safe; its owner serialises calls (the emulated PC's bus lock).

#include <cstdint>
#include <functional>
#include <vector>

#include "host/audio/sound_source.h"

namespace host {

class Mixer {
 public:
  static constexpr int kSampleRate = 48000;

  void addSource(SoundSource& source);
  void removeSource(SoundSource& source);

  // Renders `source` up to `position`, where its state is about to change. Positions at or
  // before what is already rendered are ignored: a change that arrives late takes effect at the
  // earliest sample still open.
  void sync(SoundSource& source, std::int64_t position);
  // Told before a source's state changes (a sync that renders), so a resting output can wake.
  void setChangeHook(std::function<void()> hook) { changeHook_ = std::move(hook); }

  // For a source that comes into being at `position` (a synthesizer made at its first
  // message): its channel is silence up to there, the source is not asked for it.
  void silenceUntil(SoundSource& source, std::int64_t position);

  // Sums all sources from mixedTo() up to `position` into `out` (replacing its content).
  void mixTo(std::int64_t position, std::vector<float>& out);

  // Moves the timeline forward without output (after a stall of the host's audio device).
  void skipTo(std::int64_t position);

  std::int64_t mixedTo() const { return mixedTo_; }

 private:
  struct Channel {
    SoundSource* source;
    std::int64_t renderedTo;       // sample position up to which `pending` is filled
    std::vector<float> pending;    // samples from mixedTo_ to renderedTo
  };
  Channel* find(SoundSource& source);
  static void render(Channel& channel, std::int64_t position);

  std::vector<Channel> channels_;
  std::int64_t mixedTo_ = 0;
  std::function<void()> changeHook_;
};

}  // namespace host
