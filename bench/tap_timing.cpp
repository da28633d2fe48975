// How exactly a recording stores the times of the taps, on the real-time clock: a host thread
// types F9 and F10 as the terminal does (into the BIOS keyboard buffer, raising the keyboard
// interrupt) at irregular moments while the recording loop runs with the 1 kHz millisecond
// timer and the click in smVoc (the card's sample output, which returns at once).
// Figures, for every tap after the first:
// - stored minus arrival: the RecordCountdown value stored for the tap against the value the
//   countdown held in the moment the key arrived (read by the typist as it types): the
//   millisecond in which the key arrived is the one stored, or the tick after it.
// - the time since the first tap as stored (30000 minus the value, in ticks of 0.99985 ms)
//   against the emulated time as typed: every click holds the timer interrupt for its 10 ms,
//   and the ticks that fall into that time are lost, so the countdown runs slow while the click
//   sounds; the taps keep step with the click, whose interval counts in the same ticks.
// Prints its figures; run it on an otherwise quiet machine.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/record_bar.h"
#include "config/start_settings.h"
#include "devices/device_access.h"
#include "pc/keyboard.h"
#include "playback/millisecond_timer.h"
#include "tv/event.h"

#include "realtime_recording.h"

namespace {

constexpr int kTaps = 100;
constexpr double kTickMs = 1193.0 * 1000.0 / 1193182.0;

void TypeKey(pc::Machine& machine, std::uint16_t code) {
  machine.find<pc::Keyboard>()->push(code);
  auto guard = machine.lock();
  machine.requestInterrupt(pc::Keyboard::kInterruptLine, machine.now());
}

}  // namespace

int main() {
  StartRealtimeRecording();
  pc::Machine& machine = devices::TheMachine();

  std::vector<double> typedMs;
  std::vector<int> arrivalCountdown;
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < kTaps; ++i) {
      typedMs.push_back(static_cast<double>(machine.now()) / 1e6);
      arrivalCountdown.push_back(MillisecondTimer.RecordCountdown.load());
      TypeKey(machine, i % 3 == 0 ? kbF10 : kbF9);
      std::this_thread::sleep_for(std::chrono::microseconds(90000 + 37300 * (i % 7)));  // irregular
    }
    TypeKey(machine, kbEsc);
  });
  RecordedTaps taps(kMaxRecordedSteps, 250);
  TakeTaps(taps, NoteGrid::Sixteenths);
  typist.join();
  EndRealtimeRecording();

  std::vector<int> lateTicks;
  double drift = 0;
  for (std::size_t i = 1; i < taps.Taps.size() && i < typedMs.size(); ++i) {
    lateTicks.push_back(arrivalCountdown[i] - taps.Taps[i].Time);
    const double stored = (kRecordWindowMs - taps.Taps[i].Time) * kTickMs;
    drift = stored - (typedMs[i] - typedMs[0]);
  }
  std::sort(lateTicks.begin(), lateTicks.end());
  const auto within = std::count_if(lateTicks.begin(), lateTicks.end(), [](int t) { return t >= 0 && t <= 1; });
  const double seconds = typedMs.empty() ? 0.0 : (typedMs.back() - typedMs.front()) / 1000;
  std::printf("tap timing (smVoc, real time): %zu taps stored of %d typed over %.1f s\n", taps.Taps.size(), kTaps, seconds);
  if (!lateTicks.empty()) {
    std::printf("stored minus arrival: median %d, worst %d ticks; %ld of %zu taps within 1 ms\n",
                lateTicks[lateTicks.size() / 2], lateTicks.back(), static_cast<long>(within), lateTicks.size());
  }
  std::printf("time since the first tap, stored minus typed at the last tap: %.1f ms (%.2f %% of %.1f s, the click's lost ticks)\n",
              drift, seconds > 0 ? 100 * drift / (seconds * 1000) : 0.0, seconds);
  return 0;
}
