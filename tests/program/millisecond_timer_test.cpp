// The millisecond timer on the emulated interval timer: install and remove, the countdowns,
// and the metronome click of click mode.

#include "playback/millisecond_timer.h"

#include "common/playback_state.h"
#include "program_test_support.h"
#include "sound/sound_mode.h"

namespace {

using program_test::TracedMachine;
using program_test::TraceEntry;
using program_test::WritesTo;

pc::Machine& TheMachine() { return devices::TheMachine(); }

// runUntil takes an absolute time, so the span is added to the present one.
void RunMs(double ms) { TheMachine().runUntil(TheMachine().now() + pc::fromMs(ms)); }

TEST(MillisecondTimerTest, InstallSetsTheReloadWithoutAModeByteAndRemovePutsTheBiosBack) {
  TracedMachine machine;
  const InterruptHandler bios = GetIntVector(8);
  InstallMillisecondTimer();
  EXPECT_NE(GetIntVector(8), bios);
  RemoveMillisecondTimer();
  EXPECT_EQ(GetIntVector(8), bios);
  // Switches the machine off, so the vectors have to be read before this.
  const auto trace = machine.finish();
  EXPECT_TRUE(WritesTo(trace, 0x43).empty());
  const auto reload = WritesTo(trace, 0x40);
  ASSERT_EQ(reload.size(), 4u);
  // The low byte is written first: 169 + 256 * 4 = 1193, which divides the timer's 1,193,182 Hz
  // input to about 1000.15 ticks a second. A reload of 0, as on removal, counts as 65536.
  EXPECT_EQ(reload[0].value + 256 * reload[1].value, 1193u);
  EXPECT_EQ(reload[2].value + 256 * reload[3].value, 0u);
}

TEST(MillisecondTimerTest, CountdownsRunDownOncePerTickAndStopAtZero) {
  TracedMachine machine;
  InstallMillisecondTimer();
  // Starting right after an interrupt leaves nearly a full tick in which to set the countdowns and
  // note the count.
  WaitForInterrupt();
  MillisecondTimer.StepCountdown = 50;
  MillisecondTimer.RecordCountdown = 20;
  const std::uint64_t before = TheMachine().interruptsDelivered();
  while (TheMachine().interruptsDelivered() < before + 30) WaitForInterrupt();
  // After 30 ticks, 50 has come down to 20, while 20 reached zero ten ticks ago and stayed there.
  EXPECT_EQ(MillisecondTimer.StepCountdown.load(), 20);
  EXPECT_EQ(MillisecondTimer.RecordCountdown.load(), 0);
  RunMs(100);
  EXPECT_EQ(MillisecondTimer.StepCountdown.load(), 0);
  EXPECT_EQ(MillisecondTimer.RecordCountdown.load(), 0);
  RemoveMillisecondTimer();
}

// Interrupts handled from one click to the next, and the emulated time between them.
struct ClickSpacing {
  // Both lists grow together, and n clicks give n - 1 entries.
  std::vector<int> ticks;
  std::vector<double> ms;
};

ClickSpacing ClicksInMode(std::uint8_t mode, std::int16_t soundMode) {
  TracedMachine machine;
  SoundMode = soundMode;
  // Counter and tempo are set before the handler is installed, so its first tick already finds
  // them.
  PlaybackState.RepeatCounter = 0;
  MillisecondTimer.ClickTempo = 80;
  InstallMillisecondTimer();
  MillisecondTimer.ClickMode = mode;
  RunMs(3000);
  MillisecondTimer.ClickMode = 0;
  RemoveMillisecondTimer();
  ClickSpacing spacing;
  int ticks = 0;
  double last = -1;
  for (const TraceEntry& e : machine.finish()) {
    if (e.kind == "int") ++ticks;
    // A click begins with the speaker's control byte, or with the FM hi-hat keyed.
    const bool speakerClick = e.kind == "out" && e.port == 0x43 && e.value == 0xB6;
    const bool fmClick = e.kind == "out" && e.port == 0x389 && e.value == 0x21;
    if (!speakerClick && !fmClick) continue;
    // A negative time means no click has been seen yet; the ticks before the first click are
    // dropped.
    if (last >= 0) {
      spacing.ticks.push_back(ticks);
      spacing.ms.push_back(e.ms - last);
    }
    ticks = 0;
    last = e.ms;
  }
  return spacing;
}

// A step at tempo 80 lasts 60000 / 80 / 4 = 187.5, rounded to 188 ticks. Mode 1 clicks every 2 *
// 188 = 376 ticks, mode 2 every 3 * 188 = 564.
TEST(MillisecondTimerTest, ClickModeReloadsTheStepTimeAndClicksEverySecondOrThirdInterval) {
  struct Case {
    std::uint8_t mode;
    std::int16_t soundMode;
    int ticks;
    double lostMs;  // ticks held while the click sounds inside the handler
  };
  for (const Case c : {Case{1, smSpeaker, 376, 10}, Case{2, smSpeaker, 564, 10}, Case{1, smFm, 376, 14}}) {
    const ClickSpacing spacing = ClicksInMode(c.mode, c.soundMode);
    ASSERT_GE(spacing.ticks.size(), 3u) << int(c.mode);
    for (std::size_t i = 0; i < spacing.ticks.size(); ++i) {
      EXPECT_EQ(spacing.ticks[i], c.ticks) << int(c.mode);
      // Ticks are slightly shorter than a millisecond: 376 of them take about 375.94 ms. The upper
      // bound also allows for the time lost during the click.
      EXPECT_GE(spacing.ms[i], c.ticks / 1.00015 - 0.01);
      EXPECT_LE(spacing.ms[i], c.ticks / 1.00015 + c.lostMs + 1);
    }
  }
}

}  // namespace
