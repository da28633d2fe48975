#pragma once
// The 1 ms time base: timer channel 0 runs at about 1000 Hz and interrupt 8 counts down the
// step and record countdowns. In click mode (recording) the interrupt also reloads the step
// countdown at the step interval of ClickTempo and clicks every second (mode 1) or third
// (mode 2) interval, counted by PlaybackState.RepeatCounter. The interrupt never touches the
// framework or the screen.

#include <atomic>
#include <cstdint>

struct MillisecondTimerValues {
  std::atomic<std::uint16_t> StepCountdown{0};    // ms until the next step may sound
  std::atomic<std::uint16_t> RecordCountdown{0};  // a second countdown, for recording
  std::atomic<std::uint8_t> ClickMode{0};         // 0 off, 1 every second, 2 every third interval
  std::atomic<double> ClickTempo{0};              // quarter notes per minute of the click
};

extern MillisecondTimerValues MillisecondTimer;

// Hooks interrupt 8 and sets the 1 kHz rate (reload 1193).
void InstallMillisecondTimer();
// Puts back the handler that was in force before and the BIOS rate (reload 65536).
void RemoveMillisecondTimer();

// Start and end the metronome click in the SoundMode in force (inside the interrupt).
void ClickOn();
void ClickOff();
