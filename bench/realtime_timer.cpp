// Real-time behaviour of the emulated timer: how much of a core a program uses that waits for
// a 1 kHz countdown, and how evenly the timer interrupt arrives in host time.
// Prints its figures; run it on an otherwise quiet machine.

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "devices/device_access.h"

namespace {

std::atomic<std::uint16_t> countdown{0};
std::vector<std::int64_t> arrivals;
std::atomic<bool> recording{false};

std::int64_t hostNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void millisecondHandler() {
  if (countdown > 0) --countdown;
  if (recording && arrivals.size() < arrivals.capacity()) arrivals.push_back(hostNanos());
  PortOut(0x20, 0x20);
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
  pc::MachineConfig config = pc::MachineConfig::fromEnvironment();
  config.clock = pc::ClockMode::Real;
  config.audio = "null";
  devices::UseMachine(std::make_unique<pc::Machine>(config));

  DisableInterrupts();
  SetIntVector(8, millisecondHandler);
  PortOut(0x40, 0xA9);
  PortOut(0x40, 0x04);
  EnableInterrupts();
  countdown = 100;  // let the new rate take over
  while (countdown > 0) WaitForInterrupt();

  // 1. CPU of a 10 s wait on the countdown.
  const double cpuBefore = cpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  for (int second = 0; second < 10; ++second) {
    countdown = 1000;
    while (countdown > 0) WaitForInterrupt();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  const double cpu = cpuSeconds() - cpuBefore;
  std::printf("wait of 10 s on a 1 kHz countdown: %.2f s wall, %.3f s CPU = %.2f %% of one core (goal < 2 %%)\n",
              wall, cpu, 100 * cpu / wall);

  // 2. Period of 10,000 ticks in host time.
  arrivals.reserve(10001);
  recording = true;
  countdown = 10001;
  while (countdown > 0) WaitForInterrupt();
  recording = false;
  const double period = 1e9 / (1193182.0 / 1193.0);
  std::vector<double> offsets;
  for (std::size_t i = 1; i < arrivals.size(); ++i) offsets.push_back((arrivals[i] - arrivals[i - 1]) - period);
  double mean = 0, var = 0, worst = 0;
  for (double o : offsets) mean += o;
  mean /= static_cast<double>(offsets.size());
  for (double o : offsets) var += (o - mean) * (o - mean), worst = std::max(worst, std::fabs(o));
  const double sd = std::sqrt(var / static_cast<double>(offsets.size()));
  std::printf("timer period over %zu ticks: mean %.4f ms, std dev %.4f ms, worst %.4f ms off (goals < 0.05, < 0.5)\n",
              offsets.size(), (period + mean) / 1e6, sd / 1e6, worst / 1e6);

  DisableInterrupts();
  PortOut(0x40, 0);
  PortOut(0x40, 0);
  EnableInterrupts();
  devices::UseMachine(nullptr);
  return 0;
}
