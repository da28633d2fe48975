// klopf-render's speed in each sound mode: 64 bars of the shipped bar 014 at tempo 120
// (128 s of audio), rendered by the command in the program directory; the audio's length over
// the process's CPU time (user + system, so on one core) and over its wall time.
// Goals: at least 100 x real time for FM, speaker and the two sample modes, 20 x for MIDI
// through the built-in synthesizer.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr double kAudioSeconds = 64 * 16 * 125 / (1193182.0 / 1193.0);
constexpr int kRuns = 3;

double CpuSeconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Figures {
  double cpu = 1e9, wall = 1e9;  // the fastest of the runs
};

Figures Measure(const char* mode, const std::string& out) {
  Figures best;
  for (int run = 0; run < kRuns; ++run) {
    std::fflush(stdout);  // the child must not print this process's buffer again
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      ::chdir(KLOPF_PROGRAM_DIR);
      std::freopen("/dev/null", "w", stdout);
      ::execl(KLOPF_RENDER, KLOPF_RENDER, "--bars", "64", "--tempo", "120", "--mode", mode, "--seed", "1",
              out.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("%-12s the render failed (status %d)\n", mode, status);
      return {};
    }
    best.cpu = std::min(best.cpu, CpuSeconds(usage));
    best.wall = std::min(best.wall, wall);
  }
  return best;
}

}  // namespace

int main() {
  const std::string out = (std::filesystem::temp_directory_path() / ("klopf-bench-render-" + std::to_string(::getpid()) + ".wav")).string();
  std::printf("%.1f s of audio per render, fastest of %d runs\n", kAudioSeconds, kRuns);
  for (const char* mode : {"fm", "speaker", "voc", "speaker-voc", "midi"}) {
    const Figures f = Measure(mode, out);
    const double goal = std::string(mode) == "midi" ? 20 : 100;
    std::printf("%-12s CPU %.3f s: %5.0f x real time on one core; wall %.3f s: %5.0f x  [goal: >= %.0f x]\n", mode,
                f.cpu, kAudioSeconds / f.cpu, f.wall, kAudioSeconds / f.wall, goal);
  }
  std::filesystem::remove(out);
  return 0;
}
