// Start-up to desktop: host time from the start of the program (RunKlopf) until its desktop
// with the status views stands in video memory. The program's own design makes waits on the
// way (FmSetup alone waits 1 ms after each of its 566 register writes, the start picture stands
// for a second and fades in 63 frames); they are left out by running on the virtual clock,
// where a wait costs only the host time of emulating it (the timer ticks and the FM rendering
// behind them, so the figure is high), and where the fade's retrace waits take no emulated
// time. The emulated time at which the desktop stands is the sum of the other waits. One run on
// the real clock is shown beside it: its wall time less the FM waits and less the picture's
// second and fade, measured from the picture standing to text mode back, gives the work itself.
// Goal: under 100 ms, the waits excluded.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "app/klopf_program.h"
#include "devices/device_access.h"
#include "pc/vga.h"
#include "program_run.h"
#include "tv/event.h"

namespace {

using bench::TypeKey;

constexpr std::uint32_t kTextVideoAddress = 0xB8000;
constexpr std::uint32_t kGraphicsVideoAddress = 0xA0000;
constexpr std::size_t kPictureProbe = 320 * 8 + 160;  // a pixel of the name's letters
constexpr double kPictureShownMs = 1000;  // the virtual clock's part of the picture's waits
constexpr int kRuns = 20;

double hostMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The desktop stands when the status line and the status information are drawn.
bool desktopShown(pc::Machine& machine) {
  auto text = [&](int row, int column, const char* expected) {
    const std::uint8_t* cell = machine.memory().at(kTextVideoAddress + (row * 80 + column) * 2);
    for (std::size_t i = 0; expected[i] != 0; ++i) {
      if (cell[i * 2] != static_cast<std::uint8_t>(expected[i])) return false;
    }
    return true;
  };
  return text(24, 1, "Alt-X Exit") && text(22, 2, "Takt 014");
}

struct Run {
  double hostMs;      // from the start to the desktop
  double emulatedMs;  // the emulated clock then: the program's own waits
};

// Looks for the desktop at every emulated millisecond; then ends the program.
void watchForDesktop(pc::Machine& machine, double startMs, Run& run, pc::EmuTime at) {
  if (desktopShown(machine)) {
    run = {hostMs() - startMs, static_cast<double>(at) / pc::kNanosPerMs};
    TypeKey(machine, kbAltX, true);
    machine.scheduler().schedule(at + 100 * pc::kNanosPerMs,
                                 [&machine](pc::EmuTime) { TypeKey(machine, kbEnter, true); });
    return;
  }
  machine.scheduler().schedule(at + pc::kNanosPerMs, [&machine, startMs, &run](pc::EmuTime t) {
    watchForDesktop(machine, startMs, run, t);
  });
}

Run virtualRun() {
  bench::ProgramDirectory directory;
  pc::Machine& machine = bench::SwitchOnMachine(pc::ClockMode::Virtual);
  Run run{0, 0};
  const double startMs = hostMs();
  {
    auto guard = machine.lock();
    watchForDesktop(machine, startMs, run, 0);
  }
  RunKlopf();
  devices::UseMachine(nullptr);
  return run;
}

// The real clock: when the picture stands, when text mode is back after its fade, when the
// desktop stands.
struct RealRun {
  double pictureMs = 0, textAgainMs = 0, desktopMs = 0;
};

std::uint8_t videoMode(pc::Machine& machine) {
  auto guard = machine.lock();
  return machine.find<pc::Vga>()->mode();
}

RealRun realRun() {
  bench::ProgramDirectory directory;
  pc::Machine& machine = bench::SwitchOnMachine(pc::ClockMode::Real);
  RealRun run;
  const double startMs = hostMs();
  std::thread watcher([&] {
    const std::uint8_t* pixels = machine.memory().at(kGraphicsVideoAddress);
    auto pause = [] { std::this_thread::sleep_for(std::chrono::microseconds(100)); };
    while (videoMode(machine) != pc::Vga::kGraphicsMode || pixels[kPictureProbe] == 0) pause();
    run.pictureMs = hostMs() - startMs;
    while (videoMode(machine) != pc::Vga::kTextMode) pause();
    run.textAgainMs = hostMs() - startMs;
    while (!desktopShown(machine)) pause();
    run.desktopMs = hostMs() - startMs;
    TypeKey(machine, kbAltX);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    TypeKey(machine, kbEnter);
  });
  RunKlopf();
  watcher.join();
  devices::UseMachine(nullptr);
  return run;
}

}  // namespace

int main() {
  const Run cold = virtualRun();
  std::vector<Run> runs;
  for (int i = 0; i < kRuns; ++i) runs.push_back(virtualRun());
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.hostMs < b.hostMs; });
  std::printf("start-up to desktop, the program's own waits excluded (virtual clock; goal < 100 ms):\n");
  std::printf("  first run %.1f ms; next %d runs: median %.1f ms, worst %.1f ms\n", cold.hostMs, kRuns,
              runs[runs.size() / 2].hostMs, runs.back().hostMs);
  std::printf("  the waits the design makes on the way: %.1f ms of emulated time\n", cold.emulatedMs);
  // The picture's second and its fade (63 frames) are waits of the design too; on the real
  // clock they are measured from the picture standing to text mode back.
  const RealRun real = realRun();
  const double pictureWaitsMs = real.textAgainMs - real.pictureMs;
  const double fmWaitsMs = cold.emulatedMs - kPictureShownMs;
  std::printf("real clock: desktop after %.1f ms; waits: %.1f ms of FM set-up, %.1f ms picture and fade (measured)\n",
              real.desktopMs, fmWaitsMs, pictureWaitsMs);
  std::printf("  beyond the waits: %.1f ms (goal < 100 ms)\n", real.desktopMs - fmWaitsMs - pictureWaitsMs);
  return 0;
}
