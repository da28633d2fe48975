// Drum pad rolls faster than the drums, on the real-time clock: klopf runs whole in FM (each F9
// or F10 an 84 ms stroke) with its drum pads on a named pipe (KLOPF_MIDI_IN); while nothing
// plays, a host thread writes bass drum and snare note-ons in turn at RATE hits a second for
// SECONDS (all that has fallen due at a wake-up in one write), then types Alt-X at once (again
// every 500 ms while the keyboard refuses it) and Return for the closing notice. From the
// port trace, on the emulated clock: how many hits sounded, how late each stroke came after the
// latest hit before it, how many strokes began after Alt-X, and when Alt-X was answered (the
// timer's removal, the first write to port 0x40 after it).
// Prints its figures; run it on an otherwise quiet machine.
//
// usage: bench_pad_roll [RATE [SECONDS]]   (defaults 20 and 10; 333333 is a megabyte a second)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/klopf_program.h"
#include "devices/device_access.h"
#include "host/realtime/monotonic_clock.h"
#include "pc/keyboard.h"
#include "program_run.h"
#include "tv/event.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct TraceWrite {
  double ms;
  unsigned port, value;
};

std::vector<TraceWrite> ReadWrites(const std::string& path) {
  std::vector<TraceWrite> writes;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    TraceWrite w{};
    char kind[8] = {};
    if (std::sscanf(line.c_str(), "%lf %7s %x %x", &w.ms, kind, &w.port, &w.value) == 4 && std::string(kind) == "out") {
      writes.push_back(w);
    }
  }
  return writes;
}

// The FM drum strokes: the rhythm register (0xBD) written with a drum's bit.
std::vector<double> StrokeTimes(const std::vector<TraceWrite>& writes) {
  constexpr unsigned kDrumBits = 0x18;
  std::vector<double> strokes;
  unsigned selected = 0;
  for (const TraceWrite& w : writes) {
    if (w.port == 0x388) selected = w.value;
    if (w.port == 0x389 && selected == 0xBD && (w.value & kDrumBits) != 0) strokes.push_back(w.ms);
  }
  return strokes;
}

// The emulated time of the host's present, as the MIDI input stamps a note.
double EmulatedMsNow(pc::Machine& machine) {
  return static_cast<double>(machine.atHostTime(host::monotonicNanos())) / pc::kNanosPerMs;
}

// A key as the terminal types it: behind the buffer when that is full.
void TypeAtTerminal(pc::Machine& machine, std::uint16_t code) {
  if (!machine.find<pc::Keyboard>()->type(code)) return;
  auto guard = machine.lock();
  machine.requestInterrupt(pc::Keyboard::kInterruptLine, machine.now());
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  const double rate = argc > 1 ? std::atof(argv[1]) : 20;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10;
  const std::string trace = (std::filesystem::temp_directory_path() / "klopf-bench-pad-roll.trace").string();
  bench::ProgramDirectory directory("FM");
  const std::string pipePath = (std::filesystem::current_path() / "pads").string();
  mkfifo(pipePath.c_str(), 0600);
  setenv("KLOPF_MIDI_IN", pipePath.c_str(), 1);
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Real;
  config.audio = "null";
  config.tracePath = trace;
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  pc::Machine& machine = devices::TheMachine();

  std::vector<double> hitMs;  // the emulated time of each write
  double altXMs = 0;
  std::atomic<bool> ended{false};
  std::thread drummer([&] {
    bench::WaitForDesktop(machine);
    const int pipe = open(pipePath.c_str(), O_WRONLY | O_CLOEXEC);
    const auto hits = static_cast<long>(rate * seconds);
    const auto start = Clock::now();
    std::vector<std::uint8_t> burst;
    for (long i = 0; i < hits;) {
      const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i / rate));
      std::this_thread::sleep_until(due);
      burst.clear();
      for (; i < hits && start + std::chrono::duration<double>(i / rate) <= Clock::now(); ++i) {
        burst.insert(burst.end(), {0x99, static_cast<std::uint8_t>(i % 2 == 0 ? 36 : 38), 100});
      }
      const double at = EmulatedMsNow(machine);
      if (write(pipe, burst.data(), burst.size()) != static_cast<ssize_t>(burst.size())) std::perror("write");
      hitMs.push_back(at);
    }
    close(pipe);
    altXMs = EmulatedMsNow(machine);
    while (!ended) {  // again while a full buffer refuses it
      TypeAtTerminal(machine, kbAltX);
      TypeAtTerminal(machine, kbEnter);  // for the closing notice
      std::this_thread::sleep_for(500ms);
    }
  });
  const int exitCode = RunKlopf();
  ended = true;
  drummer.join();
  devices::UseMachine(nullptr);
  unsetenv("KLOPF_MIDI_IN");

  const std::vector<TraceWrite> writes = ReadWrites(trace);
  std::filesystem::remove(trace);
  const std::vector<double> strokes = StrokeTimes(writes);
  std::vector<double> late;
  std::size_t afterAltX = 0;
  for (double s : strokes) {
    const auto hit = std::upper_bound(hitMs.begin(), hitMs.end(), s);
    if (hit == hitMs.begin()) continue;
    if (s > altXMs) {
      ++afterAltX;
    } else {
      late.push_back(s - *std::prev(hit));
    }
  }
  double answeredMs = -1;
  for (const TraceWrite& w : writes) {
    if (w.port == 0x40 && w.ms > altXMs) {
      answeredMs = w.ms - altXMs;
      break;
    }
  }
  std::printf("pad roll (named pipe, FM, real time): %.0f hits a second for %.0f s, %.0f hits in %zu writes%s\n", rate,
              seconds, rate * seconds, hitMs.size(), exitCode == 0 ? "" : " [exit code not 0]");
  std::printf("strokes during the roll: %zu; after the latest hit: median %.2f, 99th %.2f, worst %.2f ms\n", late.size(),
              Percentile(late, 0.5), Percentile(late, 0.99), Percentile(late, 1.0));
  std::printf("Alt-X after the last hit: %zu strokes after it, answered after %.1f ms\n", afterAltX, answeredMs);
  return 0;
}
