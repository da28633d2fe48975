#pragma once
// How long before a PipeWire cycle the sink's feeder pulls that cycle's samples from the
// emulated PC. The margin is the latency the sink adds on top of the quantum: short while the
// host keeps up, doubled after an xrun (a cycle that came before its samples), and a quarter
// shorter again after each quiet while, down to where it began. Quiet means no xrun and no
// near miss (a pull done with little of the margin left): a margin that is only just enough
// stays. A burst of xruns from one stall of the host doubles it once.

#include <algorithm>
#include <cstdint>

namespace host {

class PipeWirePullMargin {
 public:
  static constexpr int kStartFrames = 24;    // 0.5 ms at 48 kHz
  static constexpr int kMostFrames = 2048;   // 43 ms: beyond that a drum is late
  static constexpr std::int64_t kBurstNanos = 1'000'000'000;
  static constexpr std::int64_t kQuietNanos = 30'000'000'000;

  int frames() const { return frames_; }

  // An xrun at `nanos` (any monotonic clock). True when the margin grew.
  bool xrun(std::int64_t nanos) {
    const bool inBurst = grownAt_ >= 0 && nanos - grownAt_ < kBurstNanos;
    quietSince_ = nanos;
    if (inBurst || frames_ >= kMostFrames) return false;
    frames_ = std::min(kMostFrames, frames_ * 2);
    grownAt_ = nanos;
    return true;
  }

  // A pull that was done only just before its cycle, at `nanos`.
  void nearMiss(std::int64_t nanos) { quietSince_ = nanos; }

  // Now and then, at `nanos`. True when the margin came a step down after a quiet while.
  bool settle(std::int64_t nanos) {
    if (quietSince_ < 0) quietSince_ = nanos;
    if (frames_ <= kStartFrames || nanos - quietSince_ < kQuietNanos) return false;
    frames_ = std::max(kStartFrames, frames_ * 3 / 4);
    quietSince_ = nanos;
    return true;
  }

 private:
  int frames_ = kStartFrames;
  std::int64_t grownAt_ = -1;
  std::int64_t quietSince_ = -1;
};

}  // namespace host
