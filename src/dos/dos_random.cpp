/*
 * One generator, created on first use, serves seeding and drawing, so a fixed seed repeats the
 * draws.
 */
#include "dos/dos_random.h"

#include <chrono>
#include <random>

namespace dos {
namespace {

std::mt19937& Generator() {
  static std::mt19937 generator(5489u);
  return generator;
}

}  // namespace

void Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, which repeat after about 71 minutes.
  SetRandomSeed(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

void SetRandomSeed(std::uint32_t seed) { Generator().seed(seed); }

std::uint32_t Random(std::uint32_t n) {
  // For 0, n - 1 would wrap to 0xFFFFFFFF.
  if (n == 0) return 0;
  return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(Generator());
}

}  // namespace dos
