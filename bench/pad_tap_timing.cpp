// How exactly a recording stores the times of drum pad hits, on the real-time clock: a host
// thread writes note-ons of the bass drum and the snare into a named pipe that the MIDI input
// reads (KLOPF_MIDI_IN), at irregular moments, while the recording loop runs with the 1 kHz
// millisecond timer and the click in smVoc. The figure, for every hit after the first: the
// RecordCountdown value stored for the hit against the value the countdown held when the
// note-on was written (read by the writer just before it writes): the millisecond in which the
// hit was written is the one stored, or the tick after it.
// Prints its figures; run it on an otherwise quiet machine.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/drum_pads.h"
#include "app/record_bar.h"
#include "config/start_settings.h"
#include "devices/device_access.h"
#include "dos/bios_keyboard.h"
#include "playback/millisecond_timer.h"

#include "realtime_recording.h"

namespace {

constexpr int kHits = 100;

}  // namespace

int main() {
  char pattern[] = "/tmp/klopf-pads-XXXXXX";
  const std::string directory = mkdtemp(pattern);
  const std::string pipePath = directory + "/pads";
  mkfifo(pipePath.c_str(), 0600);
  setenv("KLOPF_MIDI_IN", pipePath.c_str(), 1);

  StartRealtimeRecording();
  StartSettings.MidiNoteBass = 35;
  StartSettings.MidiNoteSnare = 38;
  StartDrumPads();
  const int pipe = open(pipePath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (pipe < 0) {
    std::fprintf(stderr, "the MIDI input does not read %s\n", pipePath.c_str());
    return 1;
  }

  std::vector<int> arrivalCountdown;
  std::thread drummer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < kHits; ++i) {
      const std::uint8_t hit[] = {0x99, static_cast<std::uint8_t>(i % 3 == 0 ? 38 : 36), 100};
      arrivalCountdown.push_back(MillisecondTimer.RecordCountdown.load());
      if (write(pipe, hit, sizeof hit) != static_cast<ssize_t>(sizeof hit)) std::perror("write");
      std::this_thread::sleep_for(std::chrono::microseconds(90000 + 37300 * (i % 7)));  // irregular
    }
    dos::StuffKey(0x011B);  // Esc ends the recording
    auto guard = devices::TheMachine().lock();
    devices::TheMachine().requestInterrupt(pc::Keyboard::kInterruptLine, devices::TheMachine().now());
  });
  RecordedTaps taps(kMaxRecordedSteps, 250);
  TakeTaps(taps, NoteGrid::Sixteenths);
  drummer.join();
  close(pipe);
  StopDrumPads();
  EndRealtimeRecording();
  unlink(pipePath.c_str());
  rmdir(directory.c_str());

  std::vector<int> lateTicks;
  for (std::size_t i = 1; i < taps.Taps.size() && i < arrivalCountdown.size(); ++i) {
    lateTicks.push_back(arrivalCountdown[i] - taps.Taps[i].Time);
  }
  std::sort(lateTicks.begin(), lateTicks.end());
  const auto within = std::count_if(lateTicks.begin(), lateTicks.end(), [](int t) { return t >= 0 && t <= 1; });
  std::printf("pad tap timing (named pipe, smVoc, real time): %zu hits stored of %d written\n", taps.Taps.size(), kHits);
  if (!lateTicks.empty()) {
    std::printf("stored minus countdown at the write: median %d, 99th %d, worst %d ticks; %ld of %zu hits within 1 ms\n",
                lateTicks[lateTicks.size() / 2], lateTicks[lateTicks.size() * 99 / 100 - 1], lateTicks.back(),
                static_cast<long>(within), lateTicks.size());
  }
  return 0;
}
