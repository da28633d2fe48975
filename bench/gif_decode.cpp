// Decoding the start picture: host time of LoadGifPicture on the shipped drum322.gif (file
// reads, the decode into the picture buffer, the 768 colour writes) on a virtual-time PC.
// Goal: under 2 ms.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "devices/device_access.h"
#include "splash/load_gif_picture.h"
#include "splash/splash_buffer.h"

int main() {
  constexpr int kRuns = 200;
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  AllocateSplashBuffer();
  const std::string picture = std::string(KLOPF_PROGRAM_DIR) + "/drum322.gif";
  std::vector<double> times;
  std::size_t pixels = 0;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    pixels = LoadGifPicture(picture);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  devices::UseMachine(nullptr);
  std::sort(times.begin(), times.end());
  std::printf("decoding drum322.gif (%zu pixels), %d runs (goal < 2 ms):\n", pixels, kRuns);
  std::printf("  median %.3f ms, worst %.3f ms\n", times[times.size() / 2], times.back());
  return 0;
}
