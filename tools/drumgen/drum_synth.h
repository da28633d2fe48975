#pragma once
// The three drum sounds, synthesised: 8-bit unsigned PCM with 128 as the zero line.

#include <cstdint>
#include <vector>

namespace drumgen {

// The rate of every sample: the card's time constant 165 gives 1000000 / 91 Hz.
constexpr std::uint8_t kTimeConstant = 165;
constexpr double kSampleRate = 1000000.0 / (256 - kTimeConstant);
// The longest sample a voice holds.
constexpr std::size_t kMaxSamples = 2501;

using Samples = std::vector<std::uint8_t>;

// A sine falling from about 150 Hz to 50 Hz with a short click at its attack.
Samples BassDrum();
// A 190 Hz body under band-limited noise, the snare wires.
Samples SnareDrum();
// A short burst of bright, high-passed noise.
Samples HiHat();
// Silence of `count` samples.
Samples Silence(std::size_t count);

}  // namespace drumgen
