// The bar editor on a bar of 128 steps: opening it (building its 68 controls and drawing it on
// the desktop) and scrolling it from the first step to the last one step at a time, each step
// redrawing all ten rows into video memory. Prints the time per opening and per scroll step.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bars/bar_editor_broadcasts.h"
#include "bars/tbareditordialog.h"
#include "common/bar_definition.h"
#include "devices/device_access.h"
#include "dos/bios_video.h"
#include "pc/machine.h"
#include "playback/tbar_player.h"
#include "tv/tapplication.h"
#include "tv/tdesktop.h"

namespace {

class BenchApp : public TApplication {
 public:
  BenchApp() { initProgram(); }
};

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::micro>(end - start).count();
}

void Print(const char* what, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  double sum = 0;
  for (double m : micros) sum += m;
  const std::size_t n = micros.size();
  std::printf("  %s: mean %.1f us, median %.1f us, 99th percentile %.1f us, slowest %.1f us (%zu runs)\n", what,
              sum / static_cast<double>(n), micros[n / 2], micros[n * 99 / 100], micros.back(), n);
}

}  // namespace

int main() {
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  dos::SetVideoMode(3);
  {
    BenchApp app;
    BarDefinition.BarNumber = "128";
    BarDefinition.LastStep = kMaxSteps - 1;
    for (int i = 0; i < kMaxSteps; ++i) {
      BarDefinition.SnareProbability[i] = static_cast<std::uint8_t>(i % 100);
      BarDefinition.BassProbability[i] = static_cast<std::uint8_t>((i * 7) % 100);
      BarDefinition.HiHatMarks[i] = (i % 3 == 0) ? 'X' : ' ';
    }
    TBarPlayer player(BarDefinition.LastStep);
    constexpr int kOpenings = 200;
    constexpr int kPasses = 50;  // each from the first step to the last and back
    std::vector<double> opening, scrollStep;
    for (int pass = 0; pass < kOpenings; ++pass) {
      const auto start = Clock::now();
      auto editor = std::make_unique<TBarEditorDialog>(player);
      editor->focusFirstControl();
      TBarEditorDialog* shown = TProgram::deskTop->insert(std::move(editor));
      opening.push_back(Micros(start, Clock::now()));
      if (pass < kPasses) {
        for (std::uint16_t command : {cmGridDown, cmGridUp}) {
          for (int step = 0; step < kMaxSteps - 10; ++step) {
            const auto begin = Clock::now();
            message(shown, evBroadcast, command, nullptr);
            scrollStep.push_back(Micros(begin, Clock::now()));
          }
        }
      }
      TProgram::deskTop->destroy(shown);
    }
    std::printf("bar_editor_scroll: the bar editor on a 128-step bar (goal per scroll step < 1000 us)\n");
    Print("opening", opening);
    Print("scroll step", scrollStep);
  }
  devices::UseMachine(nullptr);
  return 0;
}
