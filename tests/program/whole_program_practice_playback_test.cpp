// The whole program plays with the practice settings, in virtual time: the tempo trainer on
// the desktop with the tempo view following it, and swing with the trainer in the bar
// editor's trial play.

#include "common/practice_settings.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

constexpr std::uint16_t kKeyAltT = 0x1400;
constexpr std::uint16_t kKeyEnd = 0x4F00;

// Sets the practice settings on the program's thread once it runs, and puts them back to
// their start values when the test is done.
class PracticeSettingsForTheRun {
 public:
  PracticeSettingsForTheRun(WholeProgram& program, const PracticeSettingsRecord& settings) {
    program.at(kDesktopUpMs - 100, [settings] { PracticeSettings = settings; });
  }
  ~PracticeSettingsForTheRun() { PracticeSettings = PracticeSettingsRecord{}; }
  PracticeSettingsForTheRun(const PracticeSettingsForTheRun&) = delete;
  PracticeSettingsForTheRun& operator=(const PracticeSettingsForTheRun&) = delete;
};

PracticeSettingsRecord Trainer(std::int16_t start, std::int16_t end, std::int16_t step, std::int16_t everyBars) {
  PracticeSettingsRecord settings;
  settings.TrainerOn = true;
  settings.TrainerStartTempo = start;
  settings.TrainerEndTempo = end;
  settings.TrainerStep = step;
  settings.TrainerEveryBars = everyBars;
  return settings;
}

// F2 begins at the trainer's start tempo and the tempo moves on bar by bar; the tempo view
// shows each tempo while its bar plays.
TEST(WholeProgramPracticePlaybackTest, TheTrainerMovesTheTempoBarByBarAndTheTempoViewFollows) {
  WholeProgram program;
  program.writeFile("config.tkt", BarLines("014", {0, 0, 0, 0}, {99, 0, 0, 0}, "XXXX"));
  const PracticeSettingsForTheRun practice(program, Trainer(100, 110, 5, 1));
  const double startMs = kDesktopUpMs;
  const double bar1Ms = startMs + 4 * 150 * kTimerTickMs, bar2Ms = bar1Ms + 4 * 143 * kTimerTickMs;
  const double quitMs = bar2Ms + 3 * 4 * 136 * kTimerTickMs;
  program.type({{startMs, kKeyF2}, {quitMs, kKeyAltX}, {quitMs + 1500, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);

  const std::vector<FmStroke> strokes = FmStrokes(program.trace());
  ASSERT_GE(strokes.size(), 20u);
  for (std::size_t i = 1; i < 20; ++i) {
    EXPECT_EQ(strokes[i].ticksSincePrevious, i <= 4 ? 150 : i <= 8 ? 143 : 136) << i;
  }
  struct Shown {
    double ms;
    const char* tempo;
  };
  for (const Shown shown : {Shown{startMs - 50, " 80"}, Shown{startMs + 300, "100"}, Shown{bar1Ms + 300, "105"},
                            Shown{bar2Ms + 300, "110"}, Shown{quitMs - 100, "110"}}) {
    EXPECT_EQ(program.screenAt(shown.ms).text(22, 2 + 17, 3), shown.tempo) << shown.ms;
  }
}

// "S~t~art" in the editor plays the edited bar swung, from the trainer's start tempo: at 120
// a pair of 250 ticks, its first step 60 % of them.
TEST(WholeProgramPracticePlaybackTest, TheEditorsTrialPlaySwingsFromTheTrainersStartTempo) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  PracticeSettingsRecord settings = Trainer(120, 140, 20, 1);
  settings.SwingPercent = 60;
  const PracticeSettingsForTheRun practice(program, settings);
  const double startMs = kDesktopUpMs + 300;
  const double escMs = startMs + 1000;
  program.type({{kDesktopUpMs, kKeyF3}, {kDesktopUpMs + 200, kKeyEnd}, {startMs, kKeyAltT}, {escMs, kKeyEsc},
                {escMs + 500, kKeyAltX}, {escMs + 1500, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  std::vector<FmStroke> played;
  for (const FmStroke& s : FmStrokes(program.trace())) {
    if (s.ms > startMs && s.ms < escMs + 400) played.push_back(s);
  }
  ASSERT_GE(played.size(), 6u);
  for (std::size_t step = 1; step + 1 < played.size(); ++step) {
    EXPECT_EQ(played[step + 1].ticksSincePrevious, step % 2 == 1 ? 100 : 150) << "step " << step;
  }
}

}  // namespace
