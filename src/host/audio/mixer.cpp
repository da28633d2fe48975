/*
 * Keeps a queue of rendered samples per source, so that sources can run ahead of the mix by
 * different amounts. sync() and silenceUntil() lengthen one queue; mixTo() fills every queue to a
 * common position, sums that stretch and removes it.
 */
#include "host/audio/mixer.h"

#include <algorithm>

namespace host {

void Mixer::addSource(SoundSource& source) {
  // Starts at the mix's place, so the source is never asked for earlier samples. Only the pointer
  // is kept: remove the source before it is destroyed.
  channels_.push_back(Channel{&source, mixedTo_, {}});
}

void Mixer::removeSource(SoundSource& source) {
  std::erase_if(channels_, [&](const Channel& c) { return c.source == &source; });
}

Mixer::Channel* Mixer::find(SoundSource& source) {
  for (Channel& c : channels_) {
    if (c.source == &source) return &c;
  }
  return nullptr;
}

void Mixer::sync(SoundSource& source, std::int64_t position) {
  if (changeHook_) changeHook_();  // also for a change that comes late: it is a change of sound
  Channel* channel = find(source);
  if (channel == nullptr) return;
  render(*channel, position);
}

void Mixer::render(Channel& channel, std::int64_t position) {
  if (position <= channel.renderedTo) return;
  const auto frames = static_cast<std::size_t>(position - channel.renderedTo);
  const std::size_t old = channel.pending.size();
  channel.pending.resize(old + frames, 0.0f);
  // The pointer is taken after the resize, which may move the buffer.
  channel.source->generate(channel.pending.data() + old, frames);
  channel.renderedTo = position;
}

void Mixer::silenceUntil(SoundSource& source, std::int64_t position) {
  Channel* channel = find(source);
  if (channel == nullptr || position <= channel->renderedTo) return;
  channel->pending.resize(channel->pending.size() + static_cast<std::size_t>(position - channel->renderedTo), 0.0f);
  channel->renderedTo = position;
}

void Mixer::mixTo(std::int64_t position, std::vector<float>& out) {
  out.clear();
  if (position <= mixedTo_) return;
  const auto frames = static_cast<std::size_t>(position - mixedTo_);
  out.assign(frames, 0.0f);
  for (Channel& c : channels_) {
    render(c, position);
    for (std::size_t i = 0; i < frames; ++i) out[i] += c.pending[i];
    // What a sync rendered further stays: mixed to 1000, rendered to 1300, a mix to 1256 takes 256
    // samples and leaves 44.
    c.pending.erase(c.pending.begin(), c.pending.begin() + static_cast<std::ptrdiff_t>(frames));
  }
  mixedTo_ = position;
}

void Mixer::skipTo(std::int64_t position) {
  std::vector<float> discarded;
  // Sources still generate the skipped stretch, so their state moves on with the timeline.
  mixTo(position, discarded);
}

}  // namespace host
