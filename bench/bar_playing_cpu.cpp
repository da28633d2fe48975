// CPU the whole program uses at rest on the desktop and while a bar plays in real time: klopf
// starts in a scratch program directory, F2 starts bar 014 (not at rest), and twenty seconds
// are measured with getrusage over
// every thread (the program's loop and views, the timer's interrupt thread, the audio pump with
// its FM or speaker rendering); then Alt-X and Return end it. The sound goes to the null sink
// (KLOPF_AUDIO=null), which is rendered all the same (in MIDI mode the built-in synthesizer,
// on the card of the default BLASTER setting); the terminal display does not run here
// (bench_terminal_display measures it). Goals: under 0.5 % of one core at rest, under 1.5 %
// while a bar plays.

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

#include "app/klopf_program.h"
#include "devices/device_access.h"
#include "program_run.h"
#include "tv/event.h"

namespace {

using namespace std::chrono_literals;
using bench::TypeKey;

constexpr auto kSettle = 1s;    // the first steps and the roll pass before measuring
constexpr auto kMeasured = 20s;

struct Case {
  const char* what;
  const char* sound;
  int fasterKeys;  // grey + presses before F2: 70 of them reach tempo 220
  bool plays;      // false: the desktop at rest
};

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds(pthread_t thread) {
  clockid_t clock;
  timespec t{};
  if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &t) != 0) return 0;
  return t.tv_sec + t.tv_nsec / 1e9;
}

void measure(const Case& c) {
  bench::ProgramDirectory directory(c.sound);
  pc::Machine& machine = bench::SwitchOnMachine(pc::ClockMode::Real);
  const pthread_t programThread = pthread_self();
  double wall = 0, cpu = 0, programCpu = 0;

  std::thread user([&] {
    bench::WaitForDesktop(machine);
    for (int i = 0; i < c.fasterKeys; ++i) {
      TypeKey(machine, kbGrayPlus);
      std::this_thread::sleep_for(5ms);
    }
    if (c.plays) TypeKey(machine, kbF2);
    std::this_thread::sleep_for(kSettle);
    const double cpuBefore = processCpuSeconds(), programBefore = threadCpuSeconds(programThread);
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasured);
    cpu = processCpuSeconds() - cpuBefore;
    programCpu = threadCpuSeconds(programThread) - programBefore;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    TypeKey(machine, kbAltX);
    std::this_thread::sleep_for(1s);
    TypeKey(machine, kbEnter);
  });
  const int exitCode = RunKlopf();
  user.join();
  devices::UseMachine(nullptr);
  std::printf("%-18s %5.2f s: %.3f s CPU = %5.2f %% of one core (program thread %5.2f %%)%s\n", c.what,
              wall, cpu, 100 * cpu / wall, 100 * programCpu / wall, exitCode == 0 ? "" : "  [exit code not 0]");
}

}  // namespace

// With arguments, only the cases whose description starts with one of them ("FM", "VOC, t").
int main(int argc, char** argv) {
  std::printf("CPU at rest and while a bar plays in real time, whole program, null audio sink\n"
              "(goals < 0.5 %% of one core at rest, < 1.5 %% playing)\n");
  for (const Case& c : {Case{"FM, at rest", "FM", 0, false}, Case{"FM, tempo 80", "FM", 0, true},
                        Case{"FM, tempo 220", "FM", 70, true}, Case{"speaker, tempo 80", "SPEAKER", 0, true},
                        Case{"VOC, tempo 80", "VOC", 0, true}, Case{"MIDI, tempo 80", "MIDI", 0, true},
                        Case{"speaker-VOC, t. 80", "SPEAKERVOC", 0, true}}) {
    bool chosen = argc < 2;
    for (int i = 1; i < argc; ++i) chosen = chosen || std::string_view(c.what).starts_with(argv[i]);
    if (chosen) measure(c);
  }
  return 0;
}
