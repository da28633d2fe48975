#include "host/audio/device_ring.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>

#include "host/audio/mixer.h"

namespace host {
namespace {

constexpr std::size_t kRingFrames = 32768;  // twice the longest period a server offers
// A refill pulls again only where a period changed under it or the converter held samples back.
constexpr int kMostPullsPerRefill = 8;

}  // namespace

std::unique_ptr<DeviceRing> DeviceRing::make(int deviceRate, std::size_t periodFrames, Refill refill,
                                             std::string& error) {
  std::unique_ptr<Resampler> resampler;
  if (deviceRate != Mixer::kSampleRate) {
    try {
      resampler = std::make_unique<Resampler>();
    } catch (const std::exception& e) {
      error = e.what();
      return nullptr;
    }
  }
  return std::unique_ptr<DeviceRing>(new DeviceRing(deviceRate, std::move(resampler), periodFrames, refill));
}

DeviceRing::DeviceRing(int deviceRate, std::unique_ptr<Resampler> resampler, std::size_t periodFrames, Refill refill)
    : deviceRate_(deviceRate),
      ratio_(static_cast<double>(deviceRate) / Mixer::kSampleRate),
      refillWhen_(refill),
      resampler_(std::move(resampler)),
      ring_(kRingFrames),
      target_(periodFrames) {}

std::size_t DeviceRing::take(float* out, std::size_t frames) {
  lastRequest_.store(std::chrono::steady_clock::now(), std::memory_order_relaxed);
  target_.store(std::min(frames, kRingFrames / 2), std::memory_order_relaxed);
  const std::size_t got = ring_.read(out, frames);
  if (got > 0) lastSample_ = out[got - 1];
  if (got < frames) {
    std::fill(out + got, out + frames, lastSample_);
    if (fed_.load(std::memory_order_relaxed)) late_.fetch_add(1, std::memory_order_relaxed);
  }
  return got;
}

// A period after the last request, less the margin; at once where that has passed (a request
// that came late) or lies further than a period ahead.
void DeviceRing::waitUntilDue() const {
  const std::chrono::nanoseconds period(static_cast<std::int64_t>(target_.load(std::memory_order_relaxed)) *
                                        1'000'000'000 / deviceRate_);
  const auto due = lastRequest_.load(std::memory_order_relaxed) + period - kJustInTimeMargin;
  const auto now = std::chrono::steady_clock::now();
  if (due > now && due - now < period) std::this_thread::sleep_until(due);
}

void DeviceRing::refill(AudioFeeder& feeder) {
  if (refillWhen_ == Refill::JustInTime) waitUntilDue();
  for (int pulls = 0; pulls < kMostPullsPerRefill; ++pulls) {
    const std::size_t level = ring_.readable();
    const std::size_t target = target_.load(std::memory_order_relaxed);
    if (level >= target) break;
    // The writer's room only grows while it writes, so all of `wanted` fits.
    const std::size_t wanted = std::min(target - level, ring_.writable());
    std::size_t ready = 0;
    if (!resampler_) {
      mixed_.resize(wanted);
      ready = feeder.pull(mixed_.data(), wanted);
      ring_.write(mixed_.data(), wanted);
      mixed_.clear();
    } else {
      const auto input = static_cast<std::size_t>(std::ceil(static_cast<double>(wanted) / ratio_));
      const std::size_t kept = mixed_.size();  // what the converter left of the last refill
      ready = kept;
      if (input > kept) {
        mixed_.resize(input);
        ready += feeder.pull(mixed_.data() + kept, input - kept);
      }
      convert(wanted);
    }
    fed_.store(true, std::memory_order_relaxed);
    if (ready == 0) break;  // the mix has nothing more now: what is missing holds the last sample
  }
}

// Converts what was pulled into at most `room` frames of the ring; input the converter did not
// take stays for the next refill.
void DeviceRing::convert(std::size_t room) {
  converted_.resize(room);
  std::size_t used = 0, generated = 0;
  while (used < mixed_.size() && generated < room) {
    const auto result = resampler_->process(mixed_.data() + used, mixed_.size() - used, false, ratio_,
                                            converted_.data() + generated, room - generated);
    if (result.used == 0 && result.generated == 0) break;
    used += result.used;
    generated += result.generated;
  }
  ring_.write(converted_.data(), generated);
  mixed_.erase(mixed_.begin(), mixed_.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace host
