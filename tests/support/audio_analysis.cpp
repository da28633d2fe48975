/*
 * Measures rendered sound held as mono float vectors, with no state kept between calls. Pitch and
 * energy shares come from evaluating a windowed Fourier sum at one frequency at a time. Simple
 * onsets come from comparing samples or short-term loudness with limits. Stroke trains go further:
 * a threshold finds the first stroke, its opening samples become a pattern, and sliding that
 * pattern over the signal locates the later strokes between samples.
 */
#include "support/audio_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <utility>

namespace testing_support {
namespace {

// Squared magnitude of the Fourier sum at `hz`, which need not fall on a bin. The Hann window
// fades the range's ends to limit leakage from other frequencies. The result is not normalised by
// length, so only values from ranges of equal length compare.
double power(const std::vector<float>& s, std::size_t begin, std::size_t end, int rate, double hz) {
  std::complex<double> acc = 0;
  const double w = 2 * M_PI * hz / rate;
  for (std::size_t i = begin; i < end; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i - begin) / static_cast<double>(end - begin));
    acc += window * s[i] * std::polar(1.0, -w * static_cast<double>(i - begin));
  }
  return std::norm(acc);
}

double correlation(const std::vector<float>& s, const std::vector<float>& pattern, long at) {
  double sum = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) sum += s[static_cast<std::size_t>(at) + i] * pattern[i];
  return sum;
}

}  // namespace

double rms(const std::vector<float>& s, std::size_t begin, std::size_t end) {
  if (end <= begin) return 0;
  double sum = 0;
  for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(end - begin));
}

double dominantFrequency(const std::vector<float>& s, std::size_t begin, std::size_t end, int rate, double minHz,
                         double maxHz) {
  // A quarter of the bin spacing, so the scan cannot step over a peak: 4800 samples at 48000 Hz
  // give 10 Hz bins and steps of 2.5 Hz. The range must not be empty.
  const double step = static_cast<double>(rate) / static_cast<double>(end - begin) / 4;
  // Starting below any possible power lets the first frequency win even in silence, where the
  // result is then `minHz`.
  double best = minHz, bestPower = -1;
  for (double f = minHz; f <= maxHz; f += step) {
    const double p = power(s, begin, end, rate, f);
    if (p > bestPower) bestPower = p, best = f;
  }
  // The tiny addend keeps the logarithm finite when a power is zero.
  const double a = std::log(power(s, begin, end, rate, best - step) + 1e-30);
  const double b = std::log(bestPower + 1e-30);
  const double c = std::log(power(s, begin, end, rate, best + step) + 1e-30);
  const double denominator = a - 2 * b + c;
  // Vertex of the parabola through the three log powers. With a=1, b=3, c=2 the denominator is -3
  // and the shift +1/6 of a step, towards the stronger neighbour.
  return denominator != 0 ? best + step * 0.5 * (a - c) / denominator : best;
}

double energyBelow(const std::vector<float>& s, std::size_t begin, std::size_t end, int rate, double hz) {
  double below = 0, total = 0;
  const double step = static_cast<double>(rate) / static_cast<double>(end - begin);
  // Starts one bin up and stops short of half the sample rate, so 0 Hz itself is not summed.
  for (double f = step; f < rate / 2.0; f += step) {
    const double p = power(s, begin, end, rate, f);
    total += p;
    if (f < hz) below += p;
  }
  return total > 0 ? below / total : 0;
}

std::vector<std::size_t> onsets(const std::vector<float>& s, float threshold, std::size_t quietGap) {
  std::vector<std::size_t> found;
  // Counts as if silence came before the signal, so a sound at sample 0 is an onset too.
  std::size_t quiet = quietGap;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::fabs(s[i]) > threshold) {
      if (quiet >= quietGap) found.push_back(i);
      // Any loud sample restarts the count, so the short dips of a waveform through zero do not
      // split one sound, provided `quietGap` is longer than they are.
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return found;
}

std::vector<std::size_t> loudnessRises(const std::vector<float>& s, std::size_t window, double ratio, double floor) {
  std::vector<std::size_t> found;
  double bestJump = 0;
  // Positions are tested every 16 samples, so each reported rise is a multiple of 16.
  constexpr std::size_t kHop = 16;
  for (std::size_t i = 0; i + window <= s.size(); i += kHop) {
    const double before = rms(s, i >= window ? i - window : 0, i);  // a sound may begin at the first sample
    const double after = rms(s, i, i + window);
    if (after < floor || after < ratio * before) continue;
    // The lower bound keeps the ratio finite after silence.
    const double jump = after / std::max(before, 1e-9);
    // The distance runs from the onset as last moved, so a steeper jump also shifts the stretch
    // within which later rises are merged.
    if (!found.empty() && i - found.back() < window) {
      if (jump > bestJump) found.back() = i, bestJump = jump;
    } else {
      found.push_back(i);
      bestJump = jump;
    }
  }
  return found;
}

namespace {

struct Peak {
  double at;     // fractional sample
  double value;  // the correlation there
};

// The best match of `pattern` within `search` samples of `around`, refined to a fraction of a
// sample by a parabola through its neighbours; none when the window leaves the signal.
std::optional<Peak> BestMatchNear(const std::vector<float>& s, const std::vector<float>& pattern, long around, long search) {
  const long last = around + search;
  // The margins of one sample keep the correlations at `best - 1` and `best + 1` inside the
  // signal, even when the best match lies at an edge of the search.
  if (around - search < 1 || last + static_cast<long>(pattern.size()) + 1 >= static_cast<long>(s.size())) return std::nullopt;
  long best = around - search;
  double bestValue = correlation(s, pattern, best);
  for (long at = best + 1; at <= last; ++at) {
    const double value = correlation(s, pattern, at);
    if (value > bestValue) {
      bestValue = value;
      best = at;
    }
  }
  const double before = correlation(s, pattern, best - 1);
  const double after = correlation(s, pattern, best + 1);
  const double curvature = before - 2 * bestValue + after;
  // Only a parabola that opens downwards has a maximum; otherwise the whole sample stands. Values
  // 6, 10, 8 give a curvature of -6 and an offset of +1/6.
  const double offset = curvature < 0 ? 0.5 * (before - after) / curvature : 0.0;
  return Peak{static_cast<double>(best) + offset, bestValue};
}

// The first stroke, which starts from silence above `threshold`: where it begins and its first
// `templateLength` samples.
std::optional<std::pair<long, std::vector<float>>> FirstStroke(const std::vector<float>& s, float threshold,
                                                                std::size_t templateLength) {
  const auto coarse = onsets(s, threshold, templateLength);
  if (coarse.empty() || coarse[0] + templateLength >= s.size()) return std::nullopt;
  const long first = static_cast<long>(coarse[0]);
  return std::make_pair(first, std::vector<float>(s.begin() + first, s.begin() + first + static_cast<long>(templateLength)));
}

}  // namespace

std::vector<double> strokeOnsets(const std::vector<float>& s, float threshold, double expectedSpacing,
                                 std::size_t templateLength, long search) {
  const auto first = FirstStroke(s, threshold, templateLength);
  if (!first) return {};
  const std::vector<float>& pattern = first->second;
  // The pattern's own energy, the yardstick for accepting later strokes.
  const double itself = correlation(s, pattern, first->first);
  std::vector<double> found = {static_cast<double>(first->first)};
  double spacing = expectedSpacing;
  for (;;) {
    const std::optional<Peak> peak = BestMatchNear(s, pattern, std::lround(found.back() + spacing), search);
    if (!peak || peak->value < 0.5 * itself) break;  // no stroke here
    found.push_back(peak->at);
    // The latest distance replaces the expected one, so the search follows a drifting tempo:
    // strokes at 1000 and 24900 put the next search around 48800.
    spacing = found.back() - found[found.size() - 2];
  }
  return found;
}

std::vector<double> strokeOnsetsAt(const std::vector<float>& s, float threshold, const std::vector<double>& expected,
                                   std::size_t templateLength, long search) {
  const auto first = FirstStroke(s, threshold, templateLength);
  if (!first || expected.empty()) return {};
  const std::vector<float>& pattern = first->second;
  const double itself = correlation(s, pattern, first->first);
  std::vector<double> found = {static_cast<double>(first->first)};
  for (std::size_t k = 1; k < expected.size(); ++k) {
    // Counted from the first stroke, not the previous one, so a missed stroke does not displace
    // the rest. With a first stroke at 1200, expected positions 0, 24000 and 48000 are sought at
    // 1200, 25200 and 49200.
    const double around = static_cast<double>(first->first) + expected[k] - expected[0];
    const std::optional<Peak> peak = BestMatchNear(s, pattern, std::lround(around), search);
    // A placeholder keeps each result at the index of its expected position.
    found.push_back(peak && peak->value >= 0.5 * itself ? peak->at : std::nan(""));
  }
  return found;
}

}  // namespace testing_support
