// How soon the bass drum sounds after the user presses F9 (while stopped) in the card's sound
// modes, on the real-time clock: smVoc (sample by DMA) and smMidi (note on the built-in
// synthesizer). A host thread types F9 as the terminal does (into the BIOS keyboard buffer,
// raising the keyboard interrupt); a framework application with the program's status line
// turns it into cmHitBass and calls PlayVoice, with the 1 kHz millisecond timer running. The
// sound is rendered into a WAV file on the emulated timeline; the figure is the time from the
// key press to the first audible sample. The host audio device adds its own fixed latency on
// top. Prints its figures; run it on an otherwise quiet machine.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/commands.h"
#include "config/start_settings.h"
#include "devices/device_access.h"
#include "dos/bios_video.h"
#include "pc/keyboard.h"
#include "playback/millisecond_timer.h"
#include "sound/card_voice_outputs.h"
#include "sound/midi_output.h"
#include "sound/play_voice.h"
#include "sound/premixed_voices.h"
#include "sound/sound_mode.h"
#include "sound/voc_output.h"
#include "support/wav_reader.h"
#include "tv/tapplication.h"
#include "tv/tstatusline.h"

namespace {

constexpr int kTrials = 20;
constexpr float kAudible = 0.02f;
constexpr std::uint16_t kAltX = 0x2D00;

// The desktop's way from F9 to the bass drum: the status line's key, the command, PlayVoice.
class HitBassApp : public TApplication {
 public:
  HitBassApp() { initProgram(); }
  std::unique_ptr<TStatusLine> initStatusLine(TRect bounds) override {
    bounds.a.y = bounds.b.y - 1;
    return std::make_unique<TStatusLine>(bounds, TStatusDef(0, 0xFFFF) + TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                                                     TStatusItem("~F9~ B", kbF9, cmHitBass));
  }
  void handleEvent(TEvent& event) override {
    TApplication::handleEvent(event);
    if (event.what == evCommand && event.message.command == cmHitBass) {
      PlayVoice('B', ' ', ' ');
      clearEvent(event);
    }
  }
};

// As the terminal types a key: into the buffer, and the keyboard's interrupt line.
void TypeKey(pc::Machine& machine, std::uint16_t code) {
  machine.find<pc::Keyboard>()->push(code);
  auto guard = machine.lock();
  machine.requestInterrupt(pc::Keyboard::kInterruptLine, machine.now());
}

struct Figures {
  double median = 0, worst = 0;
  int missed = 0;
};

Figures Measure(std::int16_t mode, const std::string& wavPath) {
  std::vector<double> pressMs;
  {
    pc::MachineConfig config = pc::MachineConfig::fromEnvironment();
    config.clock = pc::ClockMode::Real;
    config.audio = "wav:" + wavPath;
    devices::UseMachine(std::make_unique<pc::Machine>(config));
    pc::Machine& machine = devices::TheMachine();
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
    dos::SetVideoMode(3);
    InstallMillisecondTimer();
    std::thread typist([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the synthesizer loads
      for (int i = 0; i < kTrials; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(400000 + 7300 * i));  // the drum has died away
        pressMs.push_back(static_cast<double>(machine.now()) / 1e6);  // a fresh thread: the host's present
        TypeKey(machine, kbF9);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      TypeKey(machine, kAltX);
    });
    {
      HitBassApp app;
      app.run();
    }
    typist.join();
    RemoveMillisecondTimer();
    devices::UseMachine(nullptr);
  }
  const testing_support::Wav wav = testing_support::readWav(wavPath);
  std::vector<double> latencies;
  Figures figures;
  for (double press : pressMs) {
    const auto from = static_cast<std::size_t>(std::max(0.0, (press - 5) * wav.sampleRate / 1000));
    const auto to = std::min(wav.samples.size(), static_cast<std::size_t>((press + 100) * wav.sampleRate / 1000));
    std::size_t i = from;
    while (i < to && std::fabs(wav.samples[i]) <= kAudible) ++i;
    if (i == to) {
      ++figures.missed;
      continue;
    }
    latencies.push_back(1000.0 * static_cast<double>(i) / wav.sampleRate - press);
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
  std::printf("F9 while stopped to the bass drum's first audible sample, real-time clock, %d presses each\n", kTrials);
  for (auto [mode, name] : {std::pair<std::int16_t, const char*>{smVoc, "smVoc "}, {smMidi, "smMidi"}}) {
    const Figures f = Measure(mode, dir + "/klopf-bench-latency.wav");
    std::printf("  %s  median %6.2f ms  worst %6.2f ms  missed %d\n", name, f.median, f.worst, f.missed);
  }
  std::printf("Add the audio sink's latency behind the emulated present (it mixes at least %.1f ms behind the host).\n",
              static_cast<double>(pc::Machine::kMaxLag) / 1e6);
  std::remove((dir + "/klopf-bench-latency.wav").c_str());
  return 0;
}
