#pragma once
// Measurements on rendered audio for the tests: loudness, pitch, where sounds begin.

#include <cstddef>
#include <vector>

namespace testing_support {

// Root mean square of samples [begin, end).
double rms(const std::vector<float>& s, std::size_t begin, std::size_t end);

// Frequency (Hz) of the strongest spectral peak in [begin, end), by a DFT scan from `minHz` to
// `maxHz` refined with parabolic interpolation.
double dominantFrequency(const std::vector<float>& s, std::size_t begin, std::size_t end, int sampleRate,
                         double minHz, double maxHz);

// Share of the signal's energy in [begin, end) that lies below `hz` (0..1).
double energyBelow(const std::vector<float>& s, std::size_t begin, std::size_t end, int sampleRate, double hz);

// Indices of samples where the signal rises above `threshold` after at least `quietGap`
// samples at or below it: the onsets of separate sounds.
std::vector<std::size_t> onsets(const std::vector<float>& s, float threshold, std::size_t quietGap);

// Where the loudness jumps: starts of sounds that begin while an earlier one still rings. The
// root mean square of `window` samples after a point is at least `ratio` times that of the
// window before it (silence before the first sample) and above `floor`; rises closer than `window` to the last one found belong
// to it, and each onset is the point of its steepest jump.
std::vector<std::size_t> loudnessRises(const std::vector<float>& s, std::size_t window, double ratio, double floor);

// Onsets, in fractional samples, of a train of like strokes that may still ring when the next
// one comes (an FM bass drum), so that no threshold finds them: the first stroke, which starts
// from silence (above `threshold`), gives its first `templateLength` samples as the pattern;
// every later stroke is found by cross-correlation with it within `search` samples of where
// the spacing before it points (the first: `expectedSpacing`), refined to a fraction of a
// sample. The train ends where no stroke correlates half as well as the pattern with itself.
std::vector<double> strokeOnsets(const std::vector<float>& s, float threshold, double expectedSpacing,
                                 std::size_t templateLength = 480, long search = 960);

// Onsets, in fractional samples, of like strokes that should begin at `expected` (sample
// positions; only their distances from the first count): the first stroke starts from silence
// above `threshold` and gives the pattern, as for strokeOnsets, and each later one is the best
// match within `search` samples of where the first one and the expected distance point. NaN
// where nothing there correlates half as well as the pattern with itself.
std::vector<double> strokeOnsetsAt(const std::vector<float>& s, float threshold, const std::vector<double>& expected,
                                   std::size_t templateLength = 480, long search = 96);

}  // namespace testing_support
