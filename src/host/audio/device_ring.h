#pragma once
// The samples between a feeder and a device callback that must not wait (JACK's cycle, SDL's
// callback): the callback takes its period from a lock-free ring, and what the feeder has not
// brought yet holds the last sample (a zero would click in a sounding drum). The feeder keeps
// the ring as full as the device's last request: at once after each request, so the samples
// wait there up to a period, or just in time, a margin before the device's next request is
// due, so they wait only that margin. A device at another rate than the mixer's gets the mix
// converted on the feeder's thread.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/audio_feeder.h"
#include "host/audio/resampler.h"
#include "host/realtime/hand_off_ring.h"

namespace host {

class DeviceRing {
 public:
  enum class Refill {
    AfterEachRequest,
    JustInTime,
  };
  // How long before a device's next request a just-in-time refill comes: the feeder's wake-up
  // and a machine lock held a while meanwhile.
  static constexpr std::chrono::microseconds kJustInTimeMargin{1500};

  // nullptr with the reason when the converter a rate other than the mixer's needs cannot be made.
  static std::unique_ptr<DeviceRing> make(int deviceRate, std::size_t periodFrames, Refill refill, std::string& error);

  // The device's thread, without waiting: fills `frames` samples; returns how many came from
  // the ring. A short ring after the first refill counts as a late refill.
  std::size_t take(float* out, std::size_t frames);
  // The feeder's thread: brings the ring up to the device's last request.
  void refill(AudioFeeder& feeder);

  std::uint64_t lateRefills() const { return late_.load(std::memory_order_relaxed); }

 private:
  DeviceRing(int deviceRate, std::unique_ptr<Resampler> resampler, std::size_t periodFrames, Refill refill);
  void waitUntilDue() const;
  void convert(std::size_t room);

  const int deviceRate_;
  const double ratio_;  // the device's rate over the mixer's
  const Refill refillWhen_;
  std::unique_ptr<Resampler> resampler_;
  std::vector<float> mixed_;      // the feeder's: pulled, not yet converted
  std::vector<float> converted_;  // the feeder's
  float lastSample_ = 0;          // the device thread's

  // Hand-off points between the feeder and the device's thread:
  HandOffRing<float> ring_;
  std::atomic<std::size_t> target_;  // the device's last request
  std::atomic<std::chrono::steady_clock::time_point> lastRequest_{};  // when it came
  std::atomic<bool> fed_{false};     // from the first refill on, a short ring is a late refill
  std::atomic<std::uint64_t> late_{0};
};

}  // namespace host
