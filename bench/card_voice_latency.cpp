// How soon the bass drum sounds after PlayVoice in the card's sound modes, on the real-time
// clock: smVoc (sample by DMA) and smMidi (note on the built-in synthesizer). The sound is
// rendered into a WAV file on the emulated timeline; the figure is the time from the call to
// the first audible sample. The host audio device adds its own fixed latency on top (printed).
// Prints its figures; run it on an otherwise quiet machine.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/start_settings.h"
#include "devices/device_access.h"
#include "sound/card_voice_outputs.h"
#include "sound/midi_output.h"
#include "sound/play_voice.h"
#include "sound/premixed_voices.h"
#include "sound/sound_mode.h"
#include "sound/voc_output.h"
#include "support/wav_reader.h"

namespace {

constexpr int kTrials = 20;
constexpr float kAudible = 0.02f;

struct Figures {
  double median = 0, worst = 0;
  int missed = 0;
};

Figures Measure(std::int16_t mode, const std::string& wavPath) {
  std::vector<double> callMs;
  {
    pc::MachineConfig config = pc::MachineConfig::fromEnvironment();
    config.clock = pc::ClockMode::Real;
    config.audio = "wav:" + wavPath;
    devices::UseMachine(std::make_unique<pc::Machine>(config));
    StartSettings.SbPort = 0x220;
    StartSettings.SbDma = 1;
    StartSettings.MidiNoteBass = 35;
    StartSettings.MidiNoteSnare = 38;
    StartSettings.MidiNoteHiHat = 42;
    InstallCardVoiceOutputs();
    SoundMode = mode;
    if (mode == smVoc) {
      VocStart();
      const std::string data = KLOPF_DATA_DIR;
      LoadVoices(data + "/Bass.voc", data + "/Snare.voc", data + "/HiHat.voc");
    } else {
      MidiStart(StartSettings.SbPort);
    }
    DelayMs(300);  // the synthesizer is loaded at the first MIDI byte
    for (int i = 0; i < kTrials; ++i) {
      DelayMs(400 + 7 * i);  // the previous drum has died away; calls fall anywhere in a period
      callMs.push_back(static_cast<double>(devices::TheMachine().now()) / 1e6);
      PlayVoice('B', ' ', ' ');
    }
    DelayMs(400);
    devices::UseMachine(nullptr);
  }
  const testing_support::Wav wav = testing_support::readWav(wavPath);
  std::vector<double> latencies;
  Figures figures;
  for (double call : callMs) {
    const auto from = static_cast<std::size_t>(std::max(0.0, (call - 1) * wav.sampleRate / 1000));
    const auto to = std::min(wav.samples.size(), static_cast<std::size_t>((call + 100) * wav.sampleRate / 1000));
    std::size_t i = from;
    while (i < to && std::fabs(wav.samples[i]) <= kAudible) ++i;
    if (i == to) {
      ++figures.missed;
      continue;
    }
    latencies.push_back(1000.0 * static_cast<double>(i) / wav.sampleRate - call);
  }
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) {
    figures.median = latencies[latencies.size() / 2];
    figures.worst = latencies.back();
  }
  return figures;
}

}  // namespace

int main() {
  ::setenv("KLOPF_MIDI", "synth", 0);
  const std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  std::printf("PlayVoice('B') to the bass drum's first audible sample, real-time clock, %d calls each\n", kTrials);
  for (auto [mode, name] : {std::pair<std::int16_t, const char*>{smVoc, "smVoc "}, {smMidi, "smMidi"}}) {
    const Figures f = Measure(mode, dir + "/klopf-bench-latency.wav");
    std::printf("  %s  median %6.2f ms  worst %6.2f ms  missed %d\n", name, f.median, f.worst, f.missed);
  }
  std::printf("Add the emulated clock's lag behind the host (at most %.1f ms) and the audio sink's latency.\n",
              static_cast<double>(pc::Machine::kMaxLag) / 1e6);
  std::remove((dir + "/klopf-bench-latency.wav").c_str());
  return 0;
}
