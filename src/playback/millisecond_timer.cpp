/*
 * Runs the 1 ms tick that playback and recording wait on. InstallMillisecondTimer hooks the
 * interrupt and speeds up the timer; from then on each tick lowers the countdowns and, in click
 * mode, may start a new interval with a click in the current sound mode. RemoveMillisecondTimer
 * undoes the hook and must come after the install, which saves the vector it puts back.
 */
#include "playback/millisecond_timer.h"

#include "common/playback_state.h"
#include "devices/device_access.h"
#include "playback/step_time.h"
#include "sound/fm_rhythm.h"
#include "sound/pc_speaker.h"
#include "sound/play_voice.h"
#include "sound/sound_mode.h"
#include "sound/voice_outputs.h"

namespace {

constexpr std::uint8_t kTimerInterrupt = 8;
constexpr std::uint16_t kTimerChannel0Port = 0x40;
constexpr std::uint16_t kMasterPicPort = 0x20;
constexpr std::uint8_t kEndOfInterrupt = 0x20;
constexpr std::uint16_t kMillisecondReload = 0x04A9;  // 1193182 Hz / 1193 = 1000.15 Hz
constexpr unsigned kClickMs = 10;
constexpr std::uint16_t kClickToneHz = 2000;

InterruptHandler savedTimerVector = nullptr;
std::uint16_t clickInterval = kStartStepTimeMs;  // the handler's own, kept for a tempo of 0

// Stops at 0 rather than wrapping to 65535, so a waiter that looks late still finds 0.
void CountDown(std::atomic<std::uint16_t>& countdown) {
  const std::uint16_t value = countdown.load();
  if (value > 0) countdown.store(static_cast<std::uint16_t>(value - 1));
}

// Reloads the step countdown at the click interval and clicks when the divider is at 0.
void ClickInterval() {
  clickInterval = StepTimeMs(MillisecondTimer.ClickTempo.load(), clickInterval);
  MillisecondTimer.StepCountdown.store(clickInterval);
  const std::int16_t divider = PlaybackState.RepeatCounter.load();
  if (divider == 0) {
    ClickOn();
    DelayMs(kClickMs);
    ClickOff();
    // The click interval itself counts as one: in mode 2 the counter goes 0, 2, 1, 0, which is a
    // click every third interval.
    PlaybackState.RepeatCounter.store(MillisecondTimer.ClickMode.load() == 1 ? 1 : 2);
  } else {
    PlaybackState.RepeatCounter.store(static_cast<std::int16_t>(divider - 1));
  }
}

void MillisecondTimerHandler() {
  DisableInterrupts();
  CountDown(MillisecondTimer.StepCountdown);
  CountDown(MillisecondTimer.RecordCountdown);
  // Tested after the countdown has dropped, so the interval ends on the tick that reaches 0. If it
  // already stands at 0 when click mode comes on, the next tick clicks.
  if (MillisecondTimer.ClickMode.load() != 0 && MillisecondTimer.StepCountdown.load() == 0) ClickInterval();
  EnableInterrupts();
  // The interrupt controller holds back further timer interrupts until this write, so the work
  // above is not entered a second time.
  PortOut(kMasterPicPort, kEndOfInterrupt);
}

void SetTimerReload(std::uint16_t reload) {
  // The timer expects the low byte first: 0x04A9 goes out as 0xA9, then 0x04.
  PortOut(kTimerChannel0Port, static_cast<std::uint8_t>(reload & 0xFF));
  PortOut(kTimerChannel0Port, static_cast<std::uint8_t>(reload >> 8));
}

}  // namespace

void InstallMillisecondTimer() {
  // No tick may come in between saving the vector, replacing it and writing the two reload bytes.
  DisableInterrupts();
  savedTimerVector = GetIntVector(kTimerInterrupt);
  SetIntVector(kTimerInterrupt, MillisecondTimerHandler);
  SetTimerReload(kMillisecondReload);  // the BIOS set the mode and byte order: no control byte
  MillisecondTimer.StepCountdown = 0;
  EnableInterrupts();
}

void RemoveMillisecondTimer() {
  DisableInterrupts();
  SetIntVector(kTimerInterrupt, savedTimerVector);
  SetTimerReload(0);  // counted as 65536: the BIOS rate of 18.2 Hz
  EnableInterrupts();
}

void ClickOn() {
  switch (const std::int16_t mode = SoundMode.load()) {
    case smFm:
      FmWrite(kFmRhythmRegister, kVoiceRhythmOn | kVoiceHiHat);
      break;
    case smSpeaker:
      SpeakerTone(kClickToneHz);
      break;
    default:
      if (const VoiceOutput* output = FindVoiceOutput(mode); output && output->ClickOn) output->ClickOn();
      break;
  }
}

void ClickOff() {
  switch (const std::int16_t mode = SoundMode.load()) {
    case smFm:
      // Clears the hi-hat bit but leaves rhythm mode on.
      FmWrite(kFmRhythmRegister, kVoiceRhythmOn);
      break;
    case smSpeaker:
      SpeakerOff();
      break;
    default:
      if (const VoiceOutput* output = FindVoiceOutput(mode); output && output->ClickOff) output->ClickOff();
      break;
  }
}
