// The MIDI clock in of the whole program on the real-time clock: klopf runs whole with its
// sound going to a WAV file and KLOPF_MIDI_CLOCK_IN a named pipe, into which a thread of the
// bench writes a master's Start and clocks at 100.0 BPM for QUARTERS quarter notes, then at
// 137.5 BPM for as many, then Stop, each clock at its moment on the host's monotonic clock
// (an absolute sleep, real-time where the host allows it). Bar 014 is a bass drum on every
// step; BUSY busy loops run beside it.
//
// Figures: when the tempo view (the status line's number, read from video memory every 5 ms)
// shows the new tempo within 0.5 (137.5 shows as 137 or 138), counted in quarter notes after
// the change (goal: two); and every quarter note's step onset in the sound against the
// master's beat (the clock written at it), the onset on the host's clock as the program
// played it, and as it leaves for the sink (the sink's lead added) (goal: within 2 ms once
// the tempo has been followed).
//
// usage: bench_midi_clock_in [QUARTERS [BUSY]]   (defaults 32 and 4)

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/klopf_program.h"
#include "devices/device_access.h"
#include "host/realtime/thread_timeliness.h"
#include "program_run.h"
#include "tv/event.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kTextScreen = 0xB8000;
constexpr int kTempoRow = 22, kTempoColumn = 19;  // the status information's tempo digits
constexpr double kFirstTempo = 100.0, kSecondTempo = 137.5;

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SleepUntil(std::int64_t nanos) {
  const timespec until{static_cast<time_t>(nanos / 1'000'000'000), static_cast<long>(nanos % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
  }
}

int TempoShown(pc::Machine& machine) {
  auto guard = machine.lock();
  int value = 0;
  for (int c = 0; c < 3; ++c) {
    const std::uint8_t ch = machine.memory().read(kTextScreen + 2 * static_cast<std::uint32_t>(kTempoRow * 80 + kTempoColumn + c));
    if (ch >= '0' && ch <= '9') value = value * 10 + (ch - '0');
  }
  return value;
}

struct Shown {
  std::int64_t at;
  int tempo;
};

}  // namespace

int main(int argc, char** argv) {
  const int quarters = argc > 1 ? std::atoi(argv[1]) : 32;
  const int busy = argc > 2 ? std::atoi(argv[2]) : 4;
  const std::string wavPath = (std::filesystem::temp_directory_path() / "klopf-bench-clock-in.wav").string();
  const std::string pipePath = (std::filesystem::temp_directory_path() / "klopf-bench-clock-in.pipe").string();
  unlink(pipePath.c_str());
  mkfifo(pipePath.c_str(), 0600);
  setenv("KLOPF_MIDI_CLOCK_IN", pipePath.c_str(), 1);

  std::vector<std::int64_t> beats;  // the clocks written at quarter notes, from the first after Start
  std::int64_t change = 0;          // the first clock at the second tempo
  std::vector<Shown> shown;
  std::int64_t soundOnHost = 0, leadNanos = 0;
  {
    bench::ProgramDirectory directory("FM");
    bench::MakeBassOnlyStartBar();
    pc::Machine& machine = bench::SwitchOnMachine(pc::ClockMode::Real, "wav:" + wavPath);
    soundOnHost = machine.hostTimeOf(0);
    leadNanos = machine.soundLead();
    std::vector<pid_t> loops;
    std::atomic<bool> watching{true};
    std::thread watcher([&] {
      while (watching.load()) {
        shown.push_back({SteadyNanos(), TempoShown(machine)});
        std::this_thread::sleep_for(5ms);
      }
    });
    std::thread master([&] {
      bench::WaitForDesktop(machine);
      std::this_thread::sleep_for(200ms);
      loops = bench::StartBusyLoops(busy);
      host::tuneThreadForTimeliness();
      const int pipe = open(pipePath.c_str(), O_WRONLY | O_CLOEXEC);
      const auto send = [&](std::uint8_t byte) { (void)!write(pipe, &byte, 1); };
      std::int64_t at = SteadyNanos() + 200'000'000;
      // A quarter note of clocks at the first tempo before Start, as a master sends while stopped.
      int clock = -24;
      for (const double tempo : {kFirstTempo, kSecondTempo}) {
        const double spacing = 60e9 / (24 * tempo);
        for (int i = 0; i < 24 * quarters + (tempo == kFirstTempo ? 24 : 0); ++i, ++clock) {
          if (clock == 0) send(0xFA);
          SleepUntil(at);
          send(0xF8);
          if (clock >= 0 && clock % 24 == 0) beats.push_back(at);
          if (tempo == kSecondTempo && change == 0) change = at;
          at += static_cast<std::int64_t>(spacing);
        }
      }
      SleepUntil(at);
      send(0xFC);
      close(pipe);
      std::this_thread::sleep_for(500ms);
      bench::TypeKey(machine, kbAltX);
      std::this_thread::sleep_for(1s);
      bench::TypeKey(machine, kbEnter);
    });
    const int exitCode = RunKlopf();
    master.join();
    watching.store(false);
    watcher.join();
    bench::StopBusyLoops(loops);
    devices::UseMachine(nullptr);
    if (exitCode != 0) std::printf("  [exit code %d]\n", exitCode);
  }
  unlink(pipePath.c_str());

  const std::vector<double> rises = bench::StrokeOnsetsMs(wavPath, 60e3 / kFirstTempo / 4, 50);
  std::filesystem::remove(wavPath);
  std::printf("MIDI clock in: %d quarter notes at %.1f, then %d at %.1f BPM, beside %d busy loops: %zu beats written, "
              "%zu steps in the sound\n",
              quarters, kFirstTempo, quarters, kSecondTempo, busy, beats.size(), rises.size());

  // The view within 0.5 of the second tempo from this moment on, in quarter notes after the change.
  const double secondQuarter = 60e9 / kSecondTempo;
  std::int64_t settled = -1;
  for (const Shown& s : shown) {
    const bool near = std::fabs(s.tempo - kSecondTempo) <= 0.5;
    if (s.at >= change && near && settled < 0) settled = s.at;
    if (s.at >= change && !near && s.at < beats.back()) settled = -1;
  }
  if (settled >= 0) {
    std::printf("tempo view: shows %.1f within 0.5 from %.2f quarter notes after the change on  [goal: two]\n",
                kSecondTempo, static_cast<double>(settled - change) / secondQuarter);
  } else {
    std::printf("tempo view: never settled within 0.5 of %.1f\n", kSecondTempo);
  }

  // Step 4k's onset against beat k; the steps before the first onset are none (nothing sounds before Start).
  std::vector<double> played, heard;
  std::vector<double> settledOffsets;
  for (std::size_t k = 0; k < beats.size() && 4 * k < rises.size(); ++k) {
    const double onset = static_cast<double>(soundOnHost) + rises[4 * k] * 1e6;
    const double offset = (onset - static_cast<double>(beats[k])) / 1e6;
    played.push_back(offset);
    const bool afterChangeSettles = beats[k] > change && beats[k] < change + static_cast<std::int64_t>(2 * secondQuarter);
    if (k >= 2 && !afterChangeSettles) settledOffsets.push_back(offset);
  }
  const auto stats = [](const std::vector<double>& v, double& mean, double& worst) {
    mean = 0, worst = 0;
    for (double x : v) mean += x / static_cast<double>(v.size()), worst = std::max(worst, std::fabs(x));
  };
  double mean = 0, worst = 0, allMean = 0, allWorst = 0;
  stats(settledOffsets, mean, worst);
  stats(played, allMean, allWorst);
  std::printf("step onsets minus the master's beats, as played: mean %+.3f ms, worst %.3f ms over %zu beats (the two "
              "quarters after each change left out); all %zu beats: worst %.3f ms; as the sound leaves (lead %.3f ms "
              "added): mean %+.3f ms  [goal: within 2 ms]\n",
              mean, worst, settledOffsets.size(), played.size(), allWorst, static_cast<double>(leadNanos) / 1e6,
              mean + static_cast<double>(leadNanos) / 1e6);
  return 0;
}
