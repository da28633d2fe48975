// Step onsets under the practice settings in rendered audio: swing, the tempo trainer, gap
// bars (with swing and the trainer) and swing with human error, each a bar of bass drum steps
// played for 60 s of virtual time, in FM, on the speaker and by the card's samples (smVoc),
// written to a WAV file.
//
// Every stroke is found in the audio near where it belongs and compared, in samples, with two
// times: the step time computed here from the settings alone (the trainer's tempo of its bar,
// 15000 / tempo ms to the tick, the swing's share of each pair), summed tick by tick from the
// second step on; and the onset the step driver remembers for the hit timing. The first step
// starts at once, between two timer ticks, so the times count from the second step. With human
// error the computed time does not exist; the remembered onset is compared alone.
//
// The FM bass drum is one voice of the chip, struck again while it still rings: its attack
// starts from the level its envelope has reached, so where the pattern matches depends on the
// time since the stroke before. Straight steps all have the same, and the figure holds within a
// sample; swing and the trainer vary it, and the FM figures show the chip's attack, not the
// step's time (the remembered onsets, which are the port writes' times, agree with the computed
// ones exactly). The speaker and the card's samples start each stroke afresh.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "common/practice_settings.h"
#include "common/start_settings_record.h"
#include "devices/device_access.h"
#include "playback/millisecond_timer.h"
#include "playback/playback_commands.h"
#include "playback/practice_steps.h"
#include "playback/tbar_player.h"
#include "sound/card_voice_outputs.h"
#include "sound/fm_rhythm.h"
#include "sound/premixed_voices.h"
#include "sound/sound_mode.h"
#include "sound/voc_output.h"
#include "support/audio_analysis.h"
#include "support/wav_reader.h"

namespace {

constexpr double kSeconds = 60;
constexpr double kTimerTickSeconds = 1193.0 / 1193182.0;
constexpr int kBarSteps = 16;

struct Scenario {
  const char* name;
  double tempo;
  int swing = 50;
  int humanError = 0;
  bool trainer = false;
  int trainerStart = 0, trainerEnd = 0, trainerStep = 0, trainerEvery = 1;
  int gapPlay = 0, gapSilent = 0;
};

const Scenario kScenarios[] = {
    {"straight at 120 (for comparison)", 120},
    {"swing 66 % at 120", 120, 66},
    {"trainer 90 to 150 by 4 every 2 bars", 90, 50, 0, true, 90, 150, 4, 2},
    {"gap 3/1, swing 58, trainer 100 to 130 by 2", 100, 58, 0, true, 100, 130, 2, 1, 3, 1},
    {"swing 62 % at 110 with human error 8", 110, 62, 8},
};

// The step's time in timer ticks, from the settings alone.
int ComputedTicks(const Scenario& s, int bar, int step) {
  double tempo = s.tempo;
  if (s.trainer) {
    const int span = std::abs(s.trainerEnd - s.trainerStart);
    const int grown = std::min(s.trainerStep * (bar / s.trainerEvery), span);
    tempo = s.trainerStart + (s.trainerEnd >= s.trainerStart ? grown : -grown);
  }
  const int straight = static_cast<int>(std::lround(15000 / tempo));
  const int first = static_cast<int>(std::lround(2.0 * straight * s.swing / 100));
  return step % 2 == 0 ? first : 2 * straight - first;
}

bool IsGap(const Scenario& s, int bar) { return s.gapPlay > 0 && bar % (s.gapPlay + s.gapSilent) >= s.gapPlay; }

struct PlayedStep {
  int bar, step;
  bool sounded;
  double rememberedSample;  // the onset the step driver remembers, in samples
};

std::vector<PlayedStep> Render(const Scenario& s, std::int16_t mode, const std::string& path) {
  pc::MachineConfig config = pc::MachineConfig::fromEnvironment();  // the card of BLASTER
  config.clock = pc::ClockMode::Virtual;
  config.audio = "wav:" + path;
  config.tracePath.clear();
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  if (mode == smFm) FmSetup();
  if (mode == smVoc) {
    StartSettings.SbPort = 0x220;
    StartSettings.SbDma = 1;
    InstallCardVoiceOutputs();
    VocStart();
    const std::string data = KLOPF_DATA_DIR;
    LoadVoices(data + "/Bass.voc", data + "/Snare.voc", data + "/HiHat.voc");
  }
  SoundMode = mode;
  SetPlaybackStartValues();
  PlaybackSettings.Tempo = s.tempo;
  PlaybackSettings.HumanError = static_cast<std::int16_t>(s.humanError);
  PracticeSettings = PracticeSettingsRecord{};
  PracticeSettings.SwingPercent = static_cast<std::uint8_t>(s.swing);
  PracticeSettings.TrainerOn = s.trainer;
  PracticeSettings.TrainerStartTempo = static_cast<std::int16_t>(s.trainerStart);
  PracticeSettings.TrainerEndTempo = static_cast<std::int16_t>(s.trainerEnd);
  PracticeSettings.TrainerStep = static_cast<std::int16_t>(s.trainerStep);
  PracticeSettings.TrainerEveryBars = static_cast<std::int16_t>(s.trainerEvery);
  PracticeSettings.GapOn = s.gapPlay > 0;
  PracticeSettings.GapPlayBars = static_cast<std::int16_t>(s.gapPlay);
  PracticeSettings.GapSilentBars = static_cast<std::int16_t>(s.gapSilent);
  BarDefinition = BarRecord{};
  BarDefinition.BarNumber = "014";
  BarDefinition.LastStep = kBarSteps - 1;
  BarDefinition.BassProbability.fill(99);
  BarDefinition.HiHatMarks.fill(' ');
  InstallMillisecondTimer();
  WaitForInterrupt();  // the BIOS period running at install ends; from here the timer ticks at 1 kHz
  WaitForInterrupt();
  std::vector<PlayedStep> played;
  {
    TBarPlayer player;
    StartPlayback(player);
    const pc::EmuTime end = devices::TheMachine().now() + static_cast<pc::EmuTime>(kSeconds * pc::kNanosPerSecond);
    while (devices::TheMachine().now() < end) {
      PlayNextStep(player);
      const StepOnset& onset = *RecentStepOnset();
      played.push_back({onset.Bar, onset.Step, !onset.GapBar,
                        static_cast<double>(onset.At) * host::Mixer::kSampleRate / pc::kNanosPerSecond});
    }
  }
  DelayMs(200);
  if (mode == smVoc) VocStop();
  RemoveMillisecondTimer();
  devices::TheMachine().finishAudio();
  devices::UseMachine(nullptr);
  PracticeSettings = PracticeSettingsRecord{};
  return played;
}

struct Errors {
  double largest = 0;
  double sum = 0;
  std::size_t count = 0;
  void add(double e) {
    largest = std::max(largest, std::fabs(e));
    sum += std::fabs(e);
    ++count;
  }
};

void Report(const Scenario& s, const char* label, std::int16_t mode) {
  const std::string path = (std::filesystem::temp_directory_path() / "klopf-bench-practice.wav").string();
  const std::vector<PlayedStep> played = Render(s, mode, path);
  const testing_support::Wav wav = testing_support::readWav(path);
  std::filesystem::remove(path);
  float peak = 0;
  for (float v : wav.samples) peak = std::max(peak, std::fabs(v));

  // Computed times from the second step on; the first step is heard first, so it anchors the
  // search only.
  const double samplesPerTick = kTimerTickSeconds * wav.sampleRate;
  std::vector<double> computed(played.size(), 0.0);
  for (std::size_t k = 2; k < played.size(); ++k) {
    computed[k] = computed[k - 1] + ComputedTicks(s, played[k - 1].bar, played[k - 1].step) * samplesPerTick;
  }
  std::vector<std::size_t> sounding;
  std::vector<double> expected;  // where to look: the remembered onsets
  for (std::size_t k = 0; k < played.size(); ++k) {
    if (!played[k].sounded) continue;
    sounding.push_back(k);
    expected.push_back(played[k].rememberedSample);
  }
  const std::vector<double> found =
      peak > 0 ? testing_support::strokeOnsetsAt(wav.samples, peak * 0.05f, expected) : std::vector<double>{};
  if (found.size() < 4) {
    std::printf("  %-8s no strokes in the audio (peak %.3f): the device renders nothing\n", label, peak);
    return;
  }
  Errors toComputed, toRemembered;
  std::size_t missing = 0;
  const std::size_t anchor = 1;  // the second step, the first on a tick
  for (std::size_t i = anchor + 1; i < found.size(); ++i) {
    if (std::isnan(found[i])) {
      ++missing;
      continue;
    }
    const std::size_t k = sounding[i];
    const double heard = found[i] - found[anchor];
    toRemembered.add(heard - (played[k].rememberedSample - played[sounding[anchor]].rememberedSample));
    if (s.humanError == 0) toComputed.add(heard - (computed[k] - computed[sounding[anchor]]));

  }
  // The step driver's own onsets against the computed times, every step, gap bars included.
  Errors rememberedToComputed;
  for (std::size_t k = 2; s.humanError == 0 && k < played.size(); ++k) {
    rememberedToComputed.add(played[k].rememberedSample - played[1].rememberedSample - computed[k]);
  }
  std::size_t gapSteps = 0, gapsAmiss = 0;  // steps of gap bars; steps the driver made silent or not otherwise
  for (const PlayedStep& p : played) {
    gapSteps += p.sounded ? 0 : 1;
    gapsAmiss += p.sounded == IsGap(s, p.bar) ? 1 : 0;
  }
  std::printf("  %-8s %zu steps (%zu in gap bars, %zu amiss), %zu strokes found, %zu missing; error in samples:", label,
              played.size(), gapSteps, gapsAmiss, toRemembered.count, missing);
  if (toComputed.count > 0) {
    std::printf(" computed largest %.3f mean %.3f (the remembered onsets from it: %.4f);", toComputed.largest,
                toComputed.sum / toComputed.count, rememberedToComputed.largest);
  }
  std::printf(" remembered largest %.3f mean %.3f  [goal: largest under 1 sample]\n", toRemembered.largest,
              toRemembered.sum / std::max<std::size_t>(toRemembered.count, 1));
}

}  // namespace

int main() {
  for (const Scenario& s : kScenarios) {
    std::printf("%s, %g s:\n", s.name, kSeconds);
    Report(s, "FM", smFm);
    Report(s, "Speaker", smSpeaker);
    Report(s, "Voc", smVoc);
  }
  return 0;
}
