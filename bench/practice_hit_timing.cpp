// How exactly the practice timing measures a drummer: the whole program in real time (VOC
// sound, the null sink, hits timed) plays bar 014 at tempo 60, 120 and 200 while a host
// thread writes drum pad note-ons into the named pipe KLOPF_MIDI_IN reads, each at a chosen
// offset from a step (-40..+40 ms, irregular), beside busy processes. The figure, for every
// hit: the offset the program wrote into its KLOPF_TIMING file against the offset at which the
// note was written (the host's clock just before the write, against the step's start as the
// program sounded it), within 1 ms in 99 of 100 hits being the goal.
// Usage: bench_practice_hit_timing [busy processes, default 4] [hits per tempo, default 100]

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/klopf_program.h"
#include "app/practice_session.h"
#include "devices/device_access.h"
#include "program_run.h"
#include "tv/event.h"

namespace {

using namespace std::chrono_literals;
using bench::TypeKey;

constexpr double kTickNanos = 1193.0 * 1e9 / 1193182.0;
constexpr std::uint8_t kPadBass = 36;
constexpr int kStartTempo = 80;
constexpr int kTempos[] = {60, 120, 200};

std::int64_t MonotonicNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The steps as the program sounded them, seen from the writer's thread.
std::mutex onsetsMutex;
std::vector<StepOnset> onsets;

void StepSounded(const StepOnset& onset) {
  {
    std::lock_guard<std::mutex> guard(onsetsMutex);
    onsets.push_back(onset);
  }
  PracticeStepSounded(onset);
}

std::vector<StepOnset> OnsetsSoFar() {
  std::lock_guard<std::mutex> guard(onsetsMutex);
  return onsets;
}

// The offset of an emulated moment from the nearest of the steps.
double OffsetFromNearest(const std::vector<StepOnset>& steps, std::int64_t at) {
  double best = 1e18;
  for (const StepOnset& s : steps) {
    const double offset = static_cast<double>(at - s.At) / 1e6;
    if (std::fabs(offset) < std::fabs(best)) best = offset;
  }
  return best;
}

struct Written {
  int tempo;
  double offsetMs;  // from the nearest step, as written
};

// Spinning processes beside the program; killed when it goes.
class BusyProcesses {
 public:
  explicit BusyProcesses(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyProcesses() {
    for (pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }
  BusyProcesses(const BusyProcesses&) = delete;
  BusyProcesses& operator=(const BusyProcesses&) = delete;

 private:
  std::vector<pid_t> pids_;
};

void TypeKeys(pc::Machine& machine, std::uint16_t code, int times) {
  for (int i = 0; i < times; ++i) {
    TypeKey(machine, code);
    std::this_thread::sleep_for(15ms);
  }
}

// One tempo: F2, the hits, Esc (the timing file gets them), Esc (the window closes).
void PlayAlong(pc::Machine& machine, int pipe, int tempo, int hits, std::vector<Written>& written) {
  {
    std::lock_guard<std::mutex> guard(onsetsMutex);
    onsets.clear();
  }
  TypeKey(machine, kbF2);
  while (OnsetsSoFar().empty()) std::this_thread::sleep_for(1ms);
  const StepOnset first = OnsetsSoFar().front();
  const std::int64_t epoch = MonotonicNanos() - devices::TheMachine().now();  // host = emulated + epoch
  const double stepNanos = first.StepTicks * kTickNanos;
  std::vector<std::int64_t> writtenAt;
  int step = 4;
  for (int i = 0; i < hits; ++i) {
    step += 2 + i % 3;
    const double offsetMs = -40 + (i * 37 + 11) % 81;  // irregular, -40..+40
    const auto at = static_cast<std::int64_t>(first.At + step * stepNanos + offsetMs * 1e6);
    const std::int64_t hostAt = at + epoch;
    while (MonotonicNanos() < hostAt - 2'000'000) std::this_thread::sleep_for(500us);
    while (MonotonicNanos() < hostAt) {
    }
    const std::uint8_t noteOn[] = {0x99, kPadBass, 100};
    writtenAt.push_back(MonotonicNanos() - epoch);
    if (::write(pipe, noteOn, sizeof noteOn) != static_cast<ssize_t>(sizeof noteOn)) std::perror("write");
  }
  std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<std::int64_t>(3 * stepNanos)));
  const std::vector<StepOnset> steps = OnsetsSoFar();
  for (std::int64_t at : writtenAt) written.push_back({tempo, OffsetFromNearest(steps, at)});
  TypeKey(machine, kbEsc);
  std::this_thread::sleep_for(500ms);
  TypeKey(machine, kbEsc);
  std::this_thread::sleep_for(300ms);
}

std::vector<double> MeasuredOffsets(const std::string& csv) {
  std::vector<double> measured;
  std::ifstream in(csv);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string field;
    for (int i = 0; i < 5 && std::getline(fields, field, ','); ++i) {
    }
    measured.push_back(std::stod(field));
  }
  return measured;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

}  // namespace

int main(int argc, char** argv) {
  const int busy = argc > 1 ? std::atoi(argv[1]) : 4;
  const int hitsPerTempo = argc > 2 ? std::atoi(argv[2]) : 100;
  bench::ProgramDirectory directory("VOC");
  const std::string here = std::filesystem::current_path().string();
  std::ofstream("ueben.ini", std::ios::binary) << "[Schlaege]\r\nMessen=J\r\n";
  const std::string pipePath = here + "/pads", csv = here + "/hits.csv";
  ::mkfifo(pipePath.c_str(), 0600);
  ::setenv("KLOPF_MIDI_IN", pipePath.c_str(), 1);
  ::setenv("KLOPF_TIMING", csv.c_str(), 1);
  ::setenv("KLOPF_DISPLAY", "none", 1);
  BusyProcesses processes(busy);
  pc::Machine& machine = bench::SwitchOnMachine(pc::ClockMode::Real);
  std::vector<Written> written;

  std::thread drummer([&] {
    bench::WaitForDesktop(machine);
    std::this_thread::sleep_for(500ms);
    SetStepOnsetListener(StepSounded);
    const int pipe = ::open(pipePath.c_str(), O_WRONLY | O_CLOEXEC);
    int tempo = kStartTempo;
    for (const int wanted : kTempos) {
      TypeKeys(machine, wanted > tempo ? kbGrayPlus : kbGrayMinus, std::abs(wanted - tempo) / 2);
      tempo = wanted;
      PlayAlong(machine, pipe, tempo, hitsPerTempo, written);
    }
    ::close(pipe);
    SetStepOnsetListener(PracticeStepSounded);
    bench::QuitTheProgram(machine);
  });
  const int exitCode = RunKlopf();
  drummer.join();
  devices::UseMachine(nullptr);

  const std::vector<double> measured = MeasuredOffsets(csv);
  std::printf("practice hit timing: whole program, real time, VOC, drum pad note-ons through a named pipe, "
              "%d busy processes beside it%s\n", busy, exitCode == 0 ? "" : "  [exit code not 0]");
  if (measured.size() != written.size()) {
    std::printf("  %zu hits written, %zu timed: the lists do not pair\n", written.size(), measured.size());
    return 1;
  }
  std::vector<double> all;
  for (const int tempo : kTempos) {
    std::vector<double> errors;
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (written[i].tempo == tempo) errors.push_back(std::fabs(measured[i] - written[i].offsetMs));
    }
    const auto within = std::count_if(errors.begin(), errors.end(), [](double e) { return e <= 1.0; });
    std::printf("  tempo %3d: %zu hits, measured minus written: median %.3f ms, 99th %.3f ms, worst %.3f ms; "
                "%ld within 1 ms\n", tempo, errors.size(), Percentile(errors, 0.5), Percentile(errors, 0.99),
                Percentile(errors, 1.0), static_cast<long>(within));
    all.insert(all.end(), errors.begin(), errors.end());
  }
  const auto within = std::count_if(all.begin(), all.end(), [](double e) { return e <= 1.0; });
  std::printf("  all: %ld of %zu within 1 ms (%.1f %%; goal 99 %%)\n", static_cast<long>(within), all.size(),
              100.0 * static_cast<double>(within) / static_cast<double>(all.size()));
  return 0;
}
