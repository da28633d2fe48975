#include "host/audio/audio_feeder.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "host/audio/mixer.h"
#include "host/realtime/thread_timeliness.h"

namespace host {
namespace {

constexpr std::int64_t kRestAfterFrames = 3 * Mixer::kSampleRate;
constexpr auto kKeepUpInterval = std::chrono::milliseconds(100);
// A device that has asked for nothing this long stalls (a stopped server): the mix moves on.
constexpr auto kStallWait = std::chrono::milliseconds(250);

}  // namespace

void tuneDeviceThread(const char* which) {
  tuneThreadForTimeliness();
  std::fprintf(stderr, "klopf: audio: %s %s\n", which,
               sched_getscheduler(0) == SCHED_FIFO ? "runs with real-time priority"
                                                   : "runs without real-time priority (not allowed)");
}

AudioFeeder::AudioFeeder(Device& device, bool mayRest) : device_(device), mayRest_(mayRest) {}

AudioFeeder::~AudioFeeder() { stop(); }

void AudioFeeder::start(PulledAudioSink::Pull pull, PulledAudioSink::KeepUp keepUp) {
  if (thread_.joinable()) return;
  pull_ = std::move(pull);
  keepUp_ = std::move(keepUp);
  thread_ = std::thread([this] { loop(); });
}

void AudioFeeder::stop() {
  stopping_.store(true);
  wake_.notify();
  if (thread_.joinable()) thread_.join();
}

void AudioFeeder::deviceAsks() {
  asks_.fetch_add(1, std::memory_order_relaxed);
  wake_.notify();
}

void AudioFeeder::setDeviceAway(bool away) {
  away_.store(away);
  wake_.notify();
}

// Announced before every change of sound; wakes a resting output.
void AudioFeeder::soundComing() {
  changes_.fetch_add(1);
  if (resting_.exchange(false)) wake_.notify();
}

void AudioFeeder::loop() {
  pthread_setname_np(pthread_self(), "audio feeder");  // as the per-thread figures show it
  tuneDeviceThread("the feeder thread");
  while (!stopping_.load()) {
    if (resting()) {
      if (keepUp_) keepUp_();
      wake_.waitFor(kKeepUpInterval);
      continue;
    }
    if (paused_) {
      paused_ = false;
      quietFrames_ = 0;
      device_.pause(false);
    }
    const std::uint64_t asked = asks_.load(std::memory_order_relaxed);
    const std::uint64_t changes = changes_.load();
    device_.refill(*this);
    if (restNow(changes)) continue;
    wake_.waitFor(kStallWait);
    if (asks_.load(std::memory_order_relaxed) == asked && !stopping_.load() && keepUp_) keepUp_();
  }
}

// After a while of unchanging output, unless a change of sound was announced since the last
// refill began (its sound is on the way, though not mixed yet).
bool AudioFeeder::restNow(std::uint64_t changesBefore) {
  if (!mayRest_ || quietFrames_ < kRestAfterFrames) return false;
  quietFrames_ = 0;
  resting_.store(true);
  if (changes_.load() != changesBefore) {
    resting_.store(false);
    return false;
  }
  paused_ = true;
  rests_.fetch_add(1, std::memory_order_relaxed);
  device_.pause(true);
  return true;
}

std::size_t AudioFeeder::pull(float* out, std::size_t frames) {
  if (frames == 0) return 0;
  const std::size_t ready = pull_(out, frames);
  if (ready < frames) shortMixes_.fetch_add(1, std::memory_order_relaxed);
  noteQuiet(out, frames);
  lastSample_ = out[frames - 1];
  return ready;
}

// Counts the samples since the output last changed (silence, or a level held still).
void AudioFeeder::noteQuiet(const float* samples, std::size_t frames) {
  const bool unchanged = std::all_of(samples, samples + frames, [this](float s) { return s == lastSample_; });
  quietFrames_ = unchanged ? quietFrames_ + static_cast<std::int64_t>(frames) : 0;
}

}  // namespace host
