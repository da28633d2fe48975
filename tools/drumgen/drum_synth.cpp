/*
 * Computes each drum sample by sample as a decaying sine, filtered noise or both, and rounds the
 * result to unsigned bytes. The sounds hand Render a lambda that keeps its phase, noise and filter
 * state between calls, so samples must be computed once each and in order. That state starts
 * afresh in every call of a drum function, which makes the output repeatable.
 */
#include "drum_synth.h"

#include <algorithm>
#include <cmath>

namespace drumgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A fixed-seed generator, so that the shipped files are the same on every run.
class Noise {
 public:
  double next() {
    // The multiplication wraps modulo 2^64 by design. The top 53 bits, as many as a double holds
    // exactly, are then scaled to -1 up to but not including 1.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
  }

 private:
  std::uint64_t state_ = 0x4b4c4f5046ull;
};

// One-pole low-pass at `hz`, the building block of the noise filters.
class OnePole {
 public:
  // The share of the distance to the input covered per sample: 3000 Hz at about 10989 Hz gives 1 -
  // exp(-1.715), about 0.82.
  explicit OnePole(double hz) : a_(1.0 - std::exp(-2.0 * kPi * hz / kSampleRate)) {}
  double operator()(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_;
  double y_ = 0.0;
};

std::uint8_t ToUnsigned8(double x) {
  // -1 gives 1, 0 gives 128 and 1 gives 255; louder input is clipped and byte 0 does not occur.
  const double scaled = std::round(128.0 + 127.0 * std::clamp(x, -1.0, 1.0));
  return static_cast<std::uint8_t>(std::clamp(scaled, 1.0, 255.0));
}

Samples Render(std::size_t count, auto&& sample) {
  Samples out(std::min(count, kMaxSamples));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = ToUnsigned8(sample(static_cast<double>(i) / kSampleRate));
  return out;
}

}  // namespace

Samples BassDrum() {
  double phase = 0.0;
  Noise noise;
  OnePole clickTone(3000.0);
  return Render(kMaxSamples, [&](double t) {
    const double hz = 50.0 + 100.0 * std::exp(-t / 0.025);
    // The phase is summed because the pitch changes; sin(2 * pi * hz * t) with a falling hz would
    // give other frequencies.
    phase += 2.0 * kPi * hz / kSampleRate;
    const double body = std::sin(phase) * std::exp(-t / 0.090);
    const double click = clickTone(noise.next()) * std::exp(-t / 0.002) * 0.8;
    return 0.85 * body + click;
  });
}

Samples SnareDrum() {
  double phase = 0.0;
  Noise noise;
  OnePole lowPass(6000.0);
  OnePole rumble(1200.0);
  return Render(2000, [&](double t) {
    phase += 2.0 * kPi * (190.0 - 20.0 * t / 0.18) / kSampleRate;
    const double body = std::sin(phase) * std::exp(-t / 0.030);
    const double shaped = lowPass(noise.next());
    // Taking the lower part out of the already low-passed noise leaves the band between the two
    // filters.
    const double wires = (shaped - rumble(shaped)) * 2.2 * std::exp(-t / 0.055);
    return 0.55 * body + 0.6 * wires;
  });
}

Samples HiHat() {
  Noise noise;
  OnePole body(1800.0);
  return Render(700, [&](double t) {
    const double white = noise.next();
    const double bright = white - body(white);
    return 1.3 * bright * std::exp(-t / 0.016);
  });
}

Samples Silence(std::size_t count) { return Samples(count, 128); }

}  // namespace drumgen
