// Stroke spacing of real-time FM playback found in the audio: klopf runs whole (the desktop's
// loop, its views, the timer's interrupt thread, the audio pump) on the real-time clock with
// its sound going to a WAV file, plays bar 014 at tempo 220 for SECONDS, and the strokes'
// onsets are found in the file. At tempo 220 a step lasts 68 ms and an FM stroke 84 ms (its
// 80 ms and two register writes of 2 ms), so every step's countdown has run out when the stroke
// before ends and the strokes follow each other 84.000 ms apart on the emulated clock, as in
// virtual time. Bar 014 is made a bass drum on every step without hi-hat in the scratch copy
// of the bar file, so that the strokes are alike and found to a fraction of a sample.
//
// It runs once on a quiet machine and once beside BUSY busy loops (child processes at the
// program's own priority, as `stress --cpu` makes them). Goal: every spacing within 0.05 ms of
// 84.000 under load.
//
// usage: bench_realtime_stroke_spacing [SECONDS [BUSY]]   (defaults 20 and 6)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/device_access.h"
#include "program_run.h"

namespace {

constexpr double kStrokeMs = 84.0;
constexpr double kGoalMs = 0.05;
constexpr int kFasterKeys = 70;  // grey + presses from the start tempo 80 reach 220

// Plays and returns the WAV file's path.
std::string PlayToWav(double seconds, int busy) {
  const std::string path = (std::filesystem::temp_directory_path() / "klopf-bench-stroke-spacing.wav").string();
  const int exitCode = bench::PlayBassOnlyBar(path, kFasterKeys, busy, seconds);
  if (exitCode != 0) std::printf("  [exit code %d]\n", exitCode);
  return path;
}

void Report(const char* label, const std::string& path) {
  const std::vector<double> found = bench::StrokeOnsetsMs(path, kStrokeMs);
  if (found.size() < 4) {
    std::printf("%-22s %zu strokes found: nothing to measure\n", label, found.size());
    return;
  }
  // The first stroke follows the key that started playback, the later ones the waits before them.
  std::vector<double> spacing;
  for (std::size_t i = 2; i < found.size(); ++i) spacing.push_back(found[i] - found[i - 1]);
  std::vector<double> sorted = spacing;
  std::sort(sorted.begin(), sorted.end());
  const auto offGoal = std::count_if(spacing.begin(), spacing.end(),
                                     [](double ms) { return std::fabs(ms - kStrokeMs) > kGoalMs; });
  std::printf("%-22s %zu strokes: spacing min %.3f, median %.3f, 99th %.3f, max %.3f ms; %td of %zu more than "
              "%.2f ms off %.3f\n",
              label, found.size(), sorted.front(), sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100],
              sorted.back(), offGoal, spacing.size(), kGoalMs, kStrokeMs);
  std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
  const int busy = argc > 2 ? std::atoi(argv[2]) : 6;
  std::printf("FM at tempo 220 on the real-time clock into a WAV file, %.0f s: stroke spacing in the audio "
              "(goal: within %.2f ms of %.3f ms)\n",
              seconds, kGoalMs, kStrokeMs);
  Report("quiet", PlayToWav(seconds, 0));
  char label[32];
  std::snprintf(label, sizeof label, "beside %d busy loops", busy);
  Report(label, PlayToWav(seconds, busy));
  return 0;
}
