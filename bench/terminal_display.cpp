// The host display's figures, measured on klopf-keyecho in a pseudo terminal:
//  - key press to changed screen: from writing a key to the terminal until the redraw's bytes
//    arrive (goal under 20 ms), and until that redraw is complete;
//  - CPU at rest: the whole process, and the display thread alone, over ten idle seconds (goal
//    under 1 % of a core for the display and input side).

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Reads what is there within `wait`; returns the bytes.
std::string readFor(int fd, std::chrono::milliseconds wait) {
  std::string out;
  pollfd p{fd, POLLIN, 0};
  char buffer[65536];
  while (poll(&p, 1, static_cast<int>(wait.count())) > 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    wait = 0ms;
  }
  return out;
}

// Nanoseconds on the CPU of one thread (schedstat's first field).
long long cpuNanos(const std::filesystem::path& task) {
  std::ifstream in(task / "schedstat");
  long long nanos = 0;
  in >> nanos;
  return nanos;
}

std::string threadName(const std::filesystem::path& task) {
  std::ifstream in(task / "comm");
  std::string name;
  std::getline(in, name);
  return name;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * (v.size() - 1))];
}

}  // namespace

int main() {
  int master = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    execl(KLOPF_KEYECHO, KLOPF_KEYECHO, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string screen;
  const auto startDeadline = Clock::now() + 5s;
  while (screen.find("klopf-keyecho") == std::string::npos && Clock::now() < startDeadline) {
    screen += readFor(master, 100ms);
  }
  readFor(master, 300ms);

  std::vector<double> firstByte, complete;
  for (int i = 0; i < 200; ++i) {
    const char key = static_cast<char>('a' + i % 26);
    const auto sent = Clock::now();
    if (write(master, &key, 1) != 1) break;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) break;
    const auto first = Clock::now();
    Clock::time_point last = first;
    char buffer[65536];
    for (;;) {  // the redraw is complete when 5 ms pass without a byte
      if (read(master, buffer, sizeof buffer) <= 0) break;
      last = Clock::now();
      if (poll(&p, 1, 5) <= 0) break;
    }
    firstByte.push_back(ms(first - sent));
    complete.push_back(ms(last - sent));
    std::this_thread::sleep_for(30ms);
  }

  const std::filesystem::path tasks = "/proc/" + std::to_string(child) + "/task";
  // CPU nanoseconds of each thread, by thread id.
  auto sample = [&] {
    std::map<std::string, std::pair<std::string, long long>> threads;
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
      threads[task.path().filename()] = {threadName(task.path()), cpuNanos(task.path())};
    }
    return threads;
  };
  std::this_thread::sleep_for(1s);
  const auto before = sample();
  const auto idleStart = Clock::now();
  readFor(master, 10s);  // the idle display writes nothing, so this waits the ten seconds
  const double seconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
  const auto after = sample();
  long long total = 0, display = 0;
  std::string perThread;
  for (const auto& [id, thread] : after) {
    const auto was = before.find(id);
    const long long used = thread.second - (was != before.end() ? was->second.second : 0);
    total += used;
    if (thread.first == "klopf-display") display += used;
    char line[96];
    std::snprintf(line, sizeof line, "    thread %-16s %.3f %%\n", thread.first.c_str(), 100.0 * used / (seconds * 1e9));
    perThread += line;
  }

  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);

  if (firstByte.empty()) {
    std::printf("no redraw seen\n");
    return 1;
  }
  std::printf("key press to changed screen, %zu keys (goal < 20 ms):\n", firstByte.size());
  std::printf("  first redraw byte: median %.2f ms, 95th %.2f ms, max %.2f ms\n", percentile(firstByte, 0.5),
              percentile(firstByte, 0.95), percentile(firstByte, 1.0));
  std::printf("  redraw complete:   median %.2f ms, 95th %.2f ms, max %.2f ms\n", percentile(complete, 0.5),
              percentile(complete, 0.95), percentile(complete, 1.0));
  std::printf("CPU at rest over %.1f s (goal < 1 %% of a core for the display side):\n", seconds);
  std::printf("  display thread: %.3f %%   whole klopf-keyecho process: %.3f %%\n%s",
              100.0 * display / (seconds * 1e9), 100.0 * total / (seconds * 1e9), perThread.c_str());
  return 0;
}
