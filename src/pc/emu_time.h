#pragma once
// Emulated time: nanoseconds since the emulated PC was switched on.

#include <cstdint>

#include "host/audio/mixer.h"

namespace pc {

using EmuTime = std::int64_t;

constexpr EmuTime kNanosPerMs = 1'000'000;
constexpr EmuTime kNanosPerSecond = 1'000'000'000;

constexpr EmuTime fromMs(double ms) { return static_cast<EmuTime>(ms * kNanosPerMs + 0.5); }

// The mixer sample that sounds at time t (48 kHz): a change at t takes effect from it on.
constexpr std::int64_t samplePosition(EmuTime t) {
  return t <= 0 ? 0 : t * host::Mixer::kSampleRate / kNanosPerSecond;
}

}  // namespace pc
