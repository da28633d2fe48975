#pragma once
// The playback values of the whole program: the settings the user chooses (PlaybackSettings:
// tempo, repetitions of a rolled pattern, DB, human error, simultaneous hits, count-in,
// accents) and where playback stands (PlaybackState: playing, current step, repetition).

#include <atomic>
#include <cstdint>

struct PlaybackSettingsRecord {
  double Tempo = 80;            // quarter notes per minute; a step lasts 15000 / Tempo ms
  std::int16_t Repetitions = 4;  // bars a rolled pattern is played before the next roll
  bool DbOn = false;             // the bass drum on every step
  std::int16_t HumanError = 0;   // largest timing deviation of a step, ms
  bool Simultaneous = false;     // bass drum and snare may sound on one step
  bool CountIn = false;
  std::int16_t AccentBeat = 0;  // 0: accents off
  std::int16_t AccentCycle = 16;
};

struct PlaybackStateRecord {
  bool Playing = false;
  std::uint8_t CurrentStep = 0;  // the step the next PlayStep sounds
  // The running repetition of the rolled pattern, 0-based; while recording clicks, the timer
  // interrupt's click divider.
  std::atomic<std::int16_t> RepeatCounter{0};
};

extern PlaybackSettingsRecord PlaybackSettings;
extern PlaybackStateRecord PlaybackState;

constexpr double kMinTempo = 20;  // the tempo keys go no lower
constexpr double kMaxTempo = 220;
// The lowest tempo the options dialog takes.
constexpr double kLowestEnteredTempo = 1;

// The start values: stopped at step 0, tempo 80, four repetitions, every option off.
void SetPlaybackStartValues();
