// The MIDI clock out of the whole program on the real-time clock: klopf runs whole with its
// sound going to a WAV file and KLOPF_MIDI_CLOCK_OUT a named pipe that a thread of the bench
// reads, stamping every byte with the host's monotonic time of its arrival. Bar 014, a bass
// drum on every step, plays at tempo 120 (grey + from 80) for SECONDS beside BUSY busy loops.
//
// Figures: the spacing of the Timing Clocks as read from the pipe (goal: mean 20.833 ms, the
// timer's 125 ticks of a step at tempo 120 being 124.984 ms, so 20.831; standard deviation
// under 0.2 ms; none more than 1 ms off), and each step's onset in the sound against the clock
// that belongs to it (clock 6k for step k, clock 96 for step 16), the onset taken on the host's
// clock as the sound leaves for the sink: its emulated time, the machine's host epoch and the
// sink's lead (goal: within 1 ms, and no drift).
//
// usage: bench_midi_clock_out [SECONDS [BUSY]]   (defaults 60 and 4)

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "devices/device_access.h"
#include "host/realtime/thread_timeliness.h"
#include "program_run.h"

namespace {

using namespace std::chrono_literals;

constexpr int kFasterKeys = 20;  // grey + presses from the start tempo 80 reach 120
constexpr double kNominalSpacingMs = 60000.0 / 120 / 24;
constexpr double kStepMs = 125 * 1193 * 1000.0 / 1193182;

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Arrival {
  std::int64_t at;
  std::uint8_t byte;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  const int busy = argc > 2 ? std::atoi(argv[2]) : 4;
  const std::string wavPath = (std::filesystem::temp_directory_path() / "klopf-bench-clock-out.wav").string();
  const std::string pipePath = (std::filesystem::temp_directory_path() / "klopf-bench-clock-out.pipe").string();
  unlink(pipePath.c_str());
  mkfifo(pipePath.c_str(), 0600);
  setenv("KLOPF_MIDI_CLOCK_OUT", pipePath.c_str(), 1);
  const int reader = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

  std::vector<Arrival> arrivals;
  std::atomic<bool> reading{true};
  std::thread listener([&] {
    host::tuneThreadForTimeliness();  // a receiver's input runs real-time where it may, as this one does
    pollfd descriptor{reader, POLLIN, 0};
    while (reading.load()) {
      if (poll(&descriptor, 1, 100) <= 0) continue;
      const std::int64_t at = SteadyNanos();
      std::uint8_t bytes[256];
      const ssize_t n = read(reader, bytes, sizeof bytes);
      for (ssize_t i = 0; i < n; ++i) arrivals.push_back({at, bytes[i]});
    }
  });

  std::int64_t soundOnHost = 0;  // the host's time of emulated time 0, plus the sink's lead
  const int exitCode = bench::PlayBassOnlyBar(wavPath, kFasterKeys, busy, seconds, [&](pc::Machine& machine) {
    soundOnHost = machine.hostTimeOf(0) + machine.soundLead();
  });
  if (exitCode != 0) std::printf("  [exit code %d]\n", exitCode);
  std::this_thread::sleep_for(300ms);
  reading.store(false);
  listener.join();
  close(reader);
  unlink(pipePath.c_str());

  std::vector<std::int64_t> clocks;
  bool started = false;
  for (const Arrival& a : arrivals) {
    if (a.byte == 0xFA) started = true;
    if (a.byte == 0xF8 && started) clocks.push_back(a.at);
  }
  const std::vector<double> onsets = bench::StrokeOnsetsMs(wavPath, kStepMs);
  std::filesystem::remove(wavPath);
  std::printf("MIDI clock out, tempo 120, %.0f s beside %d busy loops: %zu clocks after Start read from the pipe, "
              "%zu steps in the sound\n",
              seconds, busy, clocks.size(), onsets.size());
  if (clocks.size() < 100 || onsets.size() < 17) return 1;

  // The run's first clock goes out once the program has taken F2 and planned the step, which
  // sounds from the key's moment: it comes late by that time, and is left out of the spacing.
  std::vector<double> spacing;
  for (std::size_t i = 2; i < clocks.size(); ++i) spacing.push_back(static_cast<double>(clocks[i] - clocks[i - 1]) / 1e6);
  double mean = 0;
  for (double s : spacing) mean += s;
  mean /= static_cast<double>(spacing.size());
  double variance = 0, worst = 0;
  std::size_t offByMoreThan1 = 0;
  for (double s : spacing) {
    variance += (s - mean) * (s - mean);
    worst = std::max(worst, std::fabs(s - kNominalSpacingMs));
    offByMoreThan1 += std::fabs(s - kNominalSpacingMs) > 1.0;
  }
  std::printf("clock spacing: mean %.4f ms (nominal %.3f, the steps' own %.4f), std dev %.4f ms, worst %.3f ms off, "
              "%zu of %zu more than 1 ms off  [goal: std dev < 0.2, none > 1 ms]\n",
              mean, kNominalSpacingMs, kStepMs / 6, std::sqrt(variance / static_cast<double>(spacing.size())), worst,
              offByMoreThan1, spacing.size());

  // Where the sound's own steps stood more than 1 ms off their time (the program woke late by
  // more than the emulated clock lets it trail): the clock follows them there.
  std::size_t lateSteps = 0;
  for (std::size_t k = 2; k < onsets.size(); ++k) lateSteps += std::fabs(onsets[k] - onsets[k - 1] - kStepMs) > 1.0;
  std::printf("steps in the sound more than 1 ms off their time: %zu of %zu\n", lateSteps, onsets.size() - 2);

  // Step k's onset in the sound against clock 6k: the first stroke is step 0.
  const auto onsetOnHost = [&](std::size_t k) { return static_cast<double>(soundOnHost) + onsets[k] * 1e6; };
  std::vector<double> offsets;
  for (std::size_t k = 0; k < onsets.size() && 6 * k < clocks.size(); ++k) {
    offsets.push_back((static_cast<double>(clocks[6 * k]) - onsetOnHost(k)) / 1e6);
  }
  double worstOffset = 0;
  for (std::size_t k = 1; k < offsets.size(); ++k) worstOffset = std::max(worstOffset, std::fabs(offsets[k]));
  const std::size_t tenth = offsets.size() / 10;
  double early = 0, late = 0;
  for (std::size_t k = 0; k < tenth; ++k) early += offsets[k] / static_cast<double>(tenth);
  for (std::size_t k = offsets.size() - tenth; k < offsets.size(); ++k) late += offsets[k] / static_cast<double>(tenth);
  std::printf("the run's first clock minus its step's onset: %+.3f ms (the program taking F2)\n", offsets[0]);
  std::printf("clock 96 minus step 16's onset in the sound: %+.3f ms; every later step's clock minus its onset: worst %.3f "
              "ms over %zu steps; mean of the first tenth %+.3f ms, of the last %+.3f ms (drift %+.3f ms)  [goal: within 1 ms]\n",
              offsets[16], worstOffset, offsets.size(), early, late, late - early);
  return 0;
}
