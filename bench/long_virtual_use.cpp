// Eight hours of scripted use in virtual time: the whole program runs 96 emulated minutes in
// each of the five sound modes (a fresh start each, the card at A220 I7 D1), in cycles of four
// minutes: F2, a minute at tempo 80, a minute with DB on, a minute with it off again, Esc, the
// rolled pattern saved with F5 under the bar's number, the load-bar, options and accent dialogs
// opened and left. Every cycle ends with a memory sample; during each first minute the step
// counter is watched every emulated millisecond, and the minute's mean step length is compared
// between the cycles from the second on, which all play the pattern stored in the first (a
// voice longer than a step, as the speaker samples are, lengthens it the same way every time).
// Goal: memory that does not grow, a step grid that does not drift.
//
//   bench_long_virtual_use [MINUTES PER MODE]     (default 96)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/klopf_program.h"
#include "common/playback_state.h"
#include "devices/device_access.h"
#include "memory_sample.h"
#include "program_run.h"
#include "tv/event.h"

namespace {

constexpr std::int64_t kNanosPerMs = 1'000'000;
constexpr double kTickMs = 1193.0 * 1000.0 / 1193182.0;
constexpr double kStepMs = 188 * kTickMs;  // tempo 80
constexpr double kCycleMs = 240'000;
constexpr double kDesktopUpMs = 1500;

struct Mode {
  const char* word;
  bool card;  // sample and MIDI output allowed
};

struct Watch {
  bool started = false;  // the first look only notes the step
  std::uint8_t lastStep = 0;
  double firstChangeMs = -1, lastChangeMs = -1;
  int changes = 0;
};

struct Figures {
  double stepSpreadMs = 0;  // the largest difference of one mode's per-cycle mean step lengths
  std::vector<bench::MemorySample> memory;
  double emulatedMs = 0;
};

std::int64_t Nanos(double ms) { return static_cast<std::int64_t>(ms * kNanosPerMs); }

void WriteSettings(const Mode& mode) {
  std::string text;
  for (const char* line : {"[SBSlot]", "SpeakerVocDelay=200", "DMA=0X0001", "Port=0X0220", "IRQ=0X0007", "[Files]",
                           "Config=config.tkt", "[Midi]", "M_SNARE=38", "M_BD=35", "M_HH=42", "PROGRAMM_NR=0"}) {
    text += std::string(line) + "\r\n";
    if (std::string(line) == "[SBSlot]") {
      text += std::string("Sound=") + mode.word + "\r\nMidi+Voc-OK=" + (mode.card ? "J" : "N") + "\r\n";
    }
  }
  std::FILE* file = std::fopen("klopf.ini", "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// Watches the step counter every emulated millisecond from `fromMs` to `toMs`.
void WatchSteps(pc::Machine& machine, Watch& watch, double fromMs, double toMs) {
  machine.scheduler().schedule(Nanos(fromMs), [&machine, &watch, toMs](std::int64_t at) {
    const double ms = static_cast<double>(at) / kNanosPerMs;
    if (!watch.started) {
      watch.started = true;
      watch.lastStep = PlaybackState.CurrentStep;
    } else if (PlaybackState.CurrentStep != watch.lastStep) {
      watch.lastStep = PlaybackState.CurrentStep;
      if (watch.firstChangeMs < 0) {
        watch.firstChangeMs = ms;
      } else {
        ++watch.changes;
      }
      watch.lastChangeMs = ms;
    }
    if (ms + 1 < toMs) WatchSteps(machine, watch, ms + 1, toMs);
  });
}

void RunMode(const Mode& mode, double minutes, Figures& figures) {
  bench::ProgramDirectory directory(mode.word);
  WriteSettings(mode);
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  pc::Machine& machine = devices::TheMachine();
  const int cycles = static_cast<int>(minutes * 60'000 / kCycleMs);
  std::vector<Watch> watches(static_cast<std::size_t>(cycles));
  std::vector<bench::MemorySample> memory;
  auto key = [&machine](double ms, std::uint16_t code) {
    machine.scheduler().schedule(Nanos(ms), [&machine, code](std::int64_t) { bench::TypeKey(machine, code, true); });
  };
  for (int c = 0; c < cycles; ++c) {
    const double t = kDesktopUpMs + c * kCycleMs;
    key(t, kbF2);
    WatchSteps(machine, watches[static_cast<std::size_t>(c)], t + 1000, t + 59'000);
    key(t + 60'000, kbF7);  // DB on for a minute
    key(t + 120'000, kbF7);
    key(t + 180'000, kbEsc);
    key(t + 181'000, kbF5);  // the rolled pattern saved under the bar's number: Enter, and Ja to replace it
    key(t + 182'000, kbEnter);
    key(t + 183'000, kbEnter);
    key(t + 184'000, kbEsc);
    const std::uint16_t dialogs[] = {kbF8, kbAltQ, kbAltB};
    for (int i = 0; i < 3; ++i) {
      key(t + 186'000 + 2000 * i, dialogs[i]);
      key(t + 187'000 + 2000 * i, kbEsc);
    }
    machine.scheduler().schedule(Nanos(t + kCycleMs - 1000), [&memory, t](std::int64_t) {
      memory.push_back(bench::SampleMemory((t + kCycleMs) / 1000));
    });
  }
  const double endMs = kDesktopUpMs + cycles * kCycleMs;
  key(endMs, kbAltX);
  key(endMs + 1000, kbEnter);
  const int exitCode = RunKlopf();
  figures.emulatedMs += static_cast<double>(machine.now()) / kNanosPerMs;
  devices::UseMachine(nullptr);
  std::vector<double> steps;
  for (const Watch& w : watches) {
    if (w.changes > 0) steps.push_back((w.lastChangeMs - w.firstChangeMs) / w.changes);

  }
  if (steps.empty()) return;
  // From the second cycle on the bar is the pattern F5 stored, the same in every cycle.
  const auto [shortest, longest] = std::minmax_element(steps.begin() + (steps.size() > 1 ? 1 : 0), steps.end());
  figures.stepSpreadMs = std::max(figures.stepSpreadMs, *longest - *shortest);
  std::printf("%s: %d cycles, exit code %d; mean step at tempo 80: first cycle %.4f ms, last %.4f ms, "
              "spread over the cycles after the first %.4f ms\n  ",
              mode.word, cycles, exitCode, steps.front(), steps.back(), *longest - *shortest);
  bench::PrintMemoryFigures(memory, 3600.0, "emulated hour");
  figures.memory.insert(figures.memory.end(), memory.begin(), memory.end());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 96;
  ::setenv("BLASTER", "A220 I7 D1 T6", 1);
  ::setenv("KLOPF_MIDI", "synth", 1);
  std::printf("Scripted use in virtual time, %.0f emulated minutes in each sound mode\n", minutes);
  std::fflush(stdout);
  Figures figures;
  const auto started = std::chrono::steady_clock::now();
  for (const Mode& mode : {Mode{"VOC", true}, Mode{"FM", false}, Mode{"SPEAKER", false}, Mode{"MIDI", true},
                           Mode{"SPEAKERVOC", true}}) {
    RunMode(mode, minutes, figures);
  }
  const double hostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("emulated %.2f hours in %.0f s of host time (%.0f x real time)\n", figures.emulatedMs / 3.6e6, hostSeconds,
              figures.emulatedMs / 1000 / hostSeconds);
  std::printf("step grid: the mean step of a minute differs by at most %.4f ms between the cycles of a mode after the first "
              "(watched every emulated ms over about 300 steps: a resolution of about 0.007 ms; 188 ticks are %.4f ms)\n",
              figures.stepSpreadMs, kStepMs);
  double residentMax = 0, heapMax = 0;
  for (const bench::MemorySample& m : figures.memory) residentMax = std::max(residentMax, m.residentMiB), heapMax = std::max(heapMax, m.heapMiB);
  std::printf("whole run: resident at most %.1f MiB, heap in use at most %.2f MiB\n", residentMax, heapMax);
  return 0;
}
