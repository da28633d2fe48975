#pragma once
// The pseudo-random generator of the platform, seeded from the clock at start-up.

#include <cstdint>

namespace dos {

// Seeds the generator from the host clock.
void Randomize();
// Seeds the generator with a fixed value (repeatable runs).
void SetRandomSeed(std::uint32_t seed);
// A whole number uniform over 0..n-1; 0 when n is 0.
std::uint32_t Random(std::uint32_t n);

}  // namespace dos
