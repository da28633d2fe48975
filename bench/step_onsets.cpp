// Step onset timing in rendered audio: a bar played for 60 s of virtual time at tempo 120, in
// FM and on the speaker, written to a WAV file; the onsets of the strokes are found in the
// audio and their spacing compared with the emulated step time (125 timer ticks).
//
// The FM bass drum still sounds when the next stroke comes, so onsets are not found by a
// threshold: the first stroke, which starts from silence, is the template, and every later
// stroke is located by cross-correlation with it near where the previous spacing points,
// refined to a fraction of a sample. The first step starts at once, between two timer ticks;
// the spacing counts from the second step on.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "devices/device_access.h"
#include "playback/millisecond_timer.h"
#include "playback/playback_commands.h"
#include "playback/tbar_player.h"
#include "sound/fm_rhythm.h"
#include "sound/sound_mode.h"
#include "support/audio_analysis.h"
#include "support/wav_reader.h"

namespace {

constexpr double kTempo = 120;
constexpr double kSeconds = 60;
constexpr double kTimerHz = 1193182.0 / 1193.0;
constexpr int kStepTicks = 125;

// A bar whose every step sounds the bass drum, the one drum both modes play.
void SetBassOnEveryStep() {
  BarDefinition = BarRecord{};
  BarDefinition.BarNumber = "014";
  BarDefinition.LastStep = 15;
  BarDefinition.BassProbability.fill(99);
  BarDefinition.HiHatMarks.fill(' ');
}

std::string Render(std::int16_t mode, const std::string& name) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "wav:" + path;
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  if (mode == smFm) FmSetup();
  SoundMode = mode;
  SetPlaybackStartValues();
  PlaybackSettings.Tempo = kTempo;
  SetBassOnEveryStep();
  InstallMillisecondTimer();
  WaitForInterrupt();  // the BIOS period running at install ends; from here the timer ticks at 1 kHz
  WaitForInterrupt();
  TBarPlayer player;
  StartPlayback(player);
  const pc::EmuTime end = devices::TheMachine().now() + static_cast<pc::EmuTime>(kSeconds * pc::kNanosPerSecond);
  while (devices::TheMachine().now() < end) PlayNextStep(player);
  DelayMs(200);
  RemoveMillisecondTimer();
  devices::TheMachine().finishAudio();
  devices::UseMachine(nullptr);
  return path;
}

void Report(const char* label, const std::string& path) {
  const testing_support::Wav wav = testing_support::readWav(path);
  float peak = 0;
  for (float s : wav.samples) peak = std::max(peak, std::fabs(s));
  const double expected = kStepTicks / kTimerHz * wav.sampleRate;  // samples per step
  const std::vector<double> found =
      peak > 0 ? testing_support::strokeOnsets(wav.samples, peak * 0.05f, expected) : std::vector<double>{};
  if (found.size() < 4) {
    std::printf("%-8s no strokes in the audio (peak %.3f, %zu onsets): the device renders nothing\n", label, peak,
                found.size());
    return;
  }
  std::vector<double> intervals;
  for (std::size_t i = 2; i < found.size(); ++i) intervals.push_back(found[i] - found[i - 1]);
  const double mean = std::accumulate(intervals.begin(), intervals.end(), 0.0) / intervals.size();
  double variance = 0;
  for (double v : intervals) variance += (v - mean) * (v - mean);
  const double stddev = std::sqrt(variance / intervals.size());
  const auto [low, high] = std::minmax_element(intervals.begin(), intervals.end());
  std::printf("%-8s %zu onsets, mean interval %.3f samples (emulated step %.3f): error %.4f %%, std dev %.3f samples, "
              "range %.2f..%.2f  [goal: within 0.05 %%, under 1 sample]\n",
              label, found.size(), mean, expected, 100.0 * (mean - expected) / expected, stddev, *low, *high);
}

}  // namespace

int main() {
  Report("FM", Render(smFm, "klopf-bench-fm.wav"));
  Report("Speaker", Render(smSpeaker, "klopf-bench-speaker.wav"));
  return 0;
}
