#pragma once
// The 1 ms time base: timer channel 0 runs at about 1000 Hz and interrupt 8 counts down the
// step and record countdowns. In click mode (recording) the interrupt also reloads the step
// countdown at the step interval of ClickTempo and clicks every second (mode 1) or third
// (mode 2) interval, counted by PlaybackState.RepeatCounter. The interrupt never touches the
// framework or the screen.

#include "common/millisecond_timer_values.h"

// Hooks interrupt 8 and sets the 1 kHz rate (reload 1193).
void InstallMillisecondTimer();
// Puts back the handler that was in force before and the BIOS rate (reload 65536).
void RemoveMillisecondTimer();

// Start and end the metronome click in the SoundMode in force (inside the interrupt).
void ClickOn();
void ClickOff();
