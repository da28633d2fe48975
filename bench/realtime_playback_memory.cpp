// Memory of the whole program over a long real-time playback: klopf starts in a scratch program
// directory, F2 starts bar 014, and the bar plays on the real clock (null sink, rendered all the
// same) for the given number of minutes (default 60). Every minute the resident set and the
// heap in use are sampled; the figures are the first sample after the settling minute, the
// last one, the largest and the growth per hour fitted over the samples. Then Alt-X and Return
// end the program. Goal: memory that does not grow.
//
//   bench_realtime_playback_memory [MINUTES] [SOUND]     SOUND: FM (default), SPEAKER


#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/klopf_program.h"
#include "devices/device_access.h"
#include "memory_sample.h"
#include "program_run.h"
#include "tv/event.h"

using namespace std::chrono_literals;

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 60;
  const char* sound = argc > 2 ? argv[2] : "FM";
  std::printf("Memory over %d minutes of real-time playback, bar 014, sound %s, null audio sink\n", minutes, sound);
  std::fflush(stdout);
  bench::ProgramDirectory directory(sound);
  pc::Machine& machine = bench::SwitchOnMachine(pc::ClockMode::Real);
  std::vector<bench::MemorySample> samples;
  std::thread user([&] {
    std::this_thread::sleep_for(1500ms);  // the desktop is up
    bench::TypeKey(machine, kbF2);
    const auto start = std::chrono::steady_clock::now();
    for (int minute = 1; minute <= minutes; ++minute) {
      std::this_thread::sleep_until(start + std::chrono::minutes(minute));
      samples.push_back(bench::SampleMemory(minute * 60.0));
      std::printf("  minute %3d: resident %7.1f MiB, heap in use %7.1f MiB\n", minute, samples.back().residentMiB,
                  samples.back().heapMiB);
      std::fflush(stdout);
    }
    bench::TypeKey(machine, kbAltX);
    std::this_thread::sleep_for(1s);
    bench::TypeKey(machine, kbEnter);
  });
  const int exitCode = RunKlopf();
  user.join();
  devices::UseMachine(nullptr);
  bench::PrintMemoryFigures(samples, 3600.0, "hour");
  std::printf("exit code %d\n", exitCode);
  return exitCode;
}
