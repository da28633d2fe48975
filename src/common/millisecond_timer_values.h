#pragma once
// The countdowns of the 1 ms time base and its click settings, shared by the timer's interrupt
// handler, the step driver and whatever must stop a step from sounding (the fatal end).

#include <atomic>
#include <cstdint>

struct MillisecondTimerValues {
  std::atomic<std::uint16_t> StepCountdown{0};    // ms until the next step may sound
  std::atomic<std::uint16_t> RecordCountdown{0};  // a second countdown, for recording
  std::atomic<std::uint8_t> ClickMode{0};         // 0 off, 1 every second, 2 every third interval
  std::atomic<double> ClickTempo{0};              // quarter notes per minute of the click
};

extern MillisecondTimerValues MillisecondTimer;
