// Recording in the whole program: taps on F9 and F10 at chosen emulated times against the
// click, aligned to sixteenths, played back, and stored through "Speichern als" as a bar of
// fixed hits, byte for byte in the bar file.

#include <algorithm>

#include "whole_program_support.h"

namespace {

using namespace program_test;

constexpr std::uint16_t kKeyAltO = 0x1800;
constexpr std::uint16_t kKeyAltN = 0x3100;
constexpr std::uint16_t kKey0 = 0x0B30;
constexpr std::uint16_t kKey3 = 0x0433;

TEST(WholeProgramRecordingTest, TappedStrokesAreAlignedPlayedBackAndStored) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  const std::string barFile = ReadWholeFile(program.file("config.tkt"));
  const double dialogMs = kDesktopUpMs;
  const double tempoMs = dialogMs + 200;
  const double firstTapMs = tempoMs + 400;
  auto step = [&](int k, double offset) { return firstTapMs + k * kStepMsAtTempo80 + offset; };
  const double lastStepMs = step(15, 0);  // the recording ends when the last step begins
  const double escMs = lastStepMs + 900;  // during the playback
  const double questionMs = escMs + 300;
  program.type({{dialogMs, kKeyAltU}, {tempoMs, kKeyAltO}, {tempoMs + 200, kKeyEsc},
                {firstTapMs, kKeyF9},            // step 0
                {step(1, 20), kKeyF10},          // step 1, a little late
                {step(2, -30), kKeyF9},          // step 2, a little early
                {step(4, 50), kKeyF10},          // step 4
                {step(8, -4), kKeyF9},           // step 8
                {escMs, kKeyEsc},                // ends the playback early
                {questionMs, kKeyAltN},          // not again: store it
                {questionMs + 300, kKey0}, {questionMs + 350, kKey3}, {questionMs + 400, kKey0},
                {questionMs + 450, kKeyEnter},
                {questionMs + 1000, kKeyAltX}, {questionMs + 1800, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);

  EXPECT_TRUE(program.screenAt(dialogMs + 100).shows("Noten ausrichten"));
  EXPECT_TRUE(program.screenAt(tempoMs + 100).shows("Esc Tempoeinstelung beenden"))
      << program.screenAt(tempoMs + 100).dump();
  EXPECT_TRUE(program.screenAt(firstTapMs - 100).shows("Aufnahme-Start mit F9 = Base oder F10 = Snare"));
  EXPECT_TRUE(program.screenAt(questionMs - 100).shows("Takt neu Ausrichten ?"));
  EXPECT_TRUE(program.screenAt(questionMs + 100).shows("Speichern als"));

  std::vector<int> snare(16, 0), bass(16, 0);
  bass[0] = bass[2] = bass[8] = 99;
  snare[1] = snare[4] = 99;
  EXPECT_EQ(ReadWholeFile(program.file("config.tkt")), barFile + BarLines("030", snare, bass, "X X X X X X X X "));
  EXPECT_TRUE(program.screenAt(questionMs + 900).shows("Takt 030")) << program.screenAt(questionMs + 900).dump();

  // Each tap sounds at once (after a click that sounds just then: the timer interrupt holds the
  // program for its 12 ms); the click (the hi-hat alone) runs every second step meanwhile.
  const std::vector<FmRegisterWrite> rhythm = FmWrites(program.trace());
  for (const double tapMs : {firstTapMs, step(1, 20), step(2, -30), step(4, 50), step(8, -4)}) {
    EXPECT_TRUE(std::any_of(rhythm.begin(), rhythm.end(), [&](const FmRegisterWrite& w) {
      return w.reg == 0xBD && w.ms > tapMs - 0.01 && w.ms < tapMs + 13 && (w.value == 0x30 || w.value == 0x28);
    })) << tapMs;
  }
  const auto clicks = std::count_if(rhythm.begin(), rhythm.end(), [&](const FmRegisterWrite& w) {
    return w.reg == 0xBD && w.value == 0x21 && w.ms > firstTapMs && w.ms < lastStepMs;
  });
  EXPECT_GE(clicks, 6);
  EXPECT_LE(clicks, 8);
}

}  // namespace

namespace {

// The tempo phase: + and - move the tempo in steps of 2 within 40..140 only.
TEST(WholeProgramRecordingTest, TheTempoPhaseKeepsTheTempoWithin40And140) {
  constexpr std::uint16_t kKeyMinus = 0x0C2D;
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  double t = kDesktopUpMs + 200;
  program.type({{kDesktopUpMs, kKeyAltU}, {t, kKeyAltO}});
  t += 200;  // the dialog has closed
  for (int i = 0; i < 40; ++i) program.type(t += 20, kKeyGreyPlus);
  const double fastestMs = t + 10;
  t += 100;
  for (int i = 0; i < 60; ++i) program.type(t += 20, kKeyMinus);
  const double slowestMs = t + 100;
  // Esc ends the tempo phase, Esc before the first tap ends the recording, Esc the playback;
  // not again, and "Speichern als" cancelled.
  program.type({{slowestMs + 100, kKeyEsc}, {slowestMs + 200, kKeyEsc}, {slowestMs + 300, kKeyEsc},
                {slowestMs + 2500, kKeyAltN}, {slowestMs + 3000, kKeyEsc}, {slowestMs + 3500, kKeyAltX},
                {slowestMs + 4500, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  EXPECT_EQ(program.screenAt(fastestMs).text(22, 64, 9), "Tempo 140") << program.screenAt(fastestMs).dump();
  EXPECT_EQ(program.screenAt(slowestMs).text(22, 64, 9), "Tempo  40") << program.screenAt(slowestMs).dump();
}

// Cancelling "Noten ausrichten" gives the status line back at once: no tempo prompt stays on
// the screen over a recording that never began.
TEST(WholeProgramRecordingTest, CancellingTheRecordingDialogShowsTheSettingsAgain) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  const double cancelledMs = kDesktopUpMs + 600;
  program.type({{kDesktopUpMs, kKeyAltU}, {kDesktopUpMs + 200, kKeyEsc},
                {cancelledMs + 200, kKeyAltX}, {cancelledMs + 1200, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  EXPECT_EQ(program.screenAt(kDesktopUpMs + 100).text(22, 2, 3), "Esc") << program.screenAt(kDesktopUpMs + 100).dump();
  EXPECT_EQ(program.screenAt(cancelledMs).text(22, 2, 8), "Takt 014") << program.screenAt(cancelledMs).dump();
}

}  // namespace
