// The bar commands around the editor in the whole program: the numbers "Speichern als" takes,
// F5 before anything was rolled, and what an abandoned edit leaves: the current bar on the
// desktop's views and the running bar's roll.

#include <string>
#include <vector>

#include "dialog_keys.h"
#include "text/cp437.h"

namespace {

using namespace program_test;

// The bar grid on the screen: the count guide, then the hi-hat, snare and bass rows, from
// column 20, a step per column.
constexpr int kGuideRow = 4;
constexpr int kHiHatRow = 5;
constexpr int kSnareRow = 6;
constexpr int kBassRow = 7;
constexpr int kGridColumn = 20;
constexpr int kGridWidth = 32;

// A 16-step bar with the hi-hat on the even steps and the given drums on every step.
std::string SixteenSteps(const std::string& number, int snare, int bass) {
  return BarLines(number, std::vector<int>(16, snare), std::vector<int>(16, bass), "X X X X X X X X ");
}

// The hi-hat row of the grid as it shows `marks`, the rest blank.
std::string HiHatRow(const std::string& marks) { return marks + std::string(kGridWidth - marks.size(), ' '); }

// Alt-E, "~S~ichern", the number typed over "014", Return: a refusal (or question) is closed
// with `closeKey`, and the second dialog, empty, takes 020.
TEST(WholeProgramBarCommandsTest, SaveAsTakesOnlyNumbersTheBarListShows) {
  struct NumberCase {
    const char* typed;
    const char* message;  // UTF-8
    std::uint16_t closeKey;
  };
  const char* const digitFirst = "Die Taktnummer muß mit einer Ziffer beginnen !";
  const std::vector<NumberCase> cases = {
      {" 5", digitFirst, kKeyEnter},
      {"-79", digitFirst, kKeyEnter},
      {"-  ", digitFirst, kKeyEnter},
      {"neu", digitFirst, kKeyEnter},
      {" ", "Bitte eine Taktnummer eingeben !", kKeyEnter},
      // The list shows the bar "5" as "5 ": typed as "5" it is the bar the file has.
      {"5", "Takt schon vorhanden. Takt überschreiben ?", kKeyN},
  };
  const std::string bars = SixteenSteps("014", 30, 40) + SixteenSteps("5", 10, 20);
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.typed);
    WholeProgram program;
    program.writeFile("klopf.ini", ShippedSettings("FM"));
    program.writeFile("config.tkt", bars);
    DialogKeys keys(program, kDesktopUpMs);
    keys.key(kKeyAltE).wait(100).key(kKeyEnter).wait(100).text(c.typed).key(kKeyEnter).wait(200);
    const double messageMs = keys.now();
    keys.key(c.closeKey).wait(200);
    const double againMs = keys.now();
    keys.text("020").key(kKeyEnter).wait(300).quit();
    ASSERT_EQ(program.run(), 0);
    const TextScreen& message = program.screenAt(messageMs);
    EXPECT_TRUE(message.shows(cp437::fromUtf8(c.message))) << message.dump();
    EXPECT_FALSE(message.shows("Fehler")) << message.dump();
    EXPECT_TRUE(program.screenAt(againMs).shows("Speichern als")) << program.screenAt(againMs).dump();
    EXPECT_EQ(ReadWholeFile(program.file("config.tkt")), bars + SixteenSteps("020", 30, 40));
  }
}

// F5 right after the start, before a step was played: the bar is rolled once and shown, and
// that variation is stored, not a bar without strokes.
TEST(WholeProgramBarCommandsTest, F5BeforeAnyRollFreezesAFreshRoll) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  const std::vector<int> none(16, 0);
  std::vector<int> snare = none, bass = none;
  bass[0] = 99;   // certain, and first: the snare is not drawn there
  snare[1] = 99;
  const std::string bar = BarLines("014", snare, bass, "X X X X X X X X ");
  program.writeFile("config.tkt", bar);
  DialogKeys keys(program, kDesktopUpMs);
  keys.key(kKeyF5).wait(200);
  const double dialogMs = keys.now();
  keys.text("030").key(kKeyEnter).wait(300).quit();
  ASSERT_EQ(program.run(), 0);
  const TextScreen& dialog = program.screenAt(dialogMs);
  ASSERT_TRUE(dialog.shows("Speichern als")) << dialog.dump();
  EXPECT_EQ(dialog.text(kBassRow, kGridColumn, 2), "B ") << dialog.dump();
  EXPECT_EQ(dialog.text(kSnareRow, kGridColumn, 2), " S") << dialog.dump();
  EXPECT_EQ(ReadWholeFile(program.file("config.tkt")), bar + BarLines("030", snare, bass, "X X X X X X X X "));
}

// The editor left with Esc after a step was inserted (Alt-E) or on a new bar (F3): the grid
// shows the current bar again, its count guide, step count and hi-hat marks.
TEST(WholeProgramBarCommandsTest, AnAbandonedEditLeavesTheGridOnTheCurrentBar) {
  struct AbandonCase {
    const char* what;
    std::vector<std::uint16_t> keys;
  };
  const std::vector<AbandonCase> cases = {
      {"a step inserted", {kKeyAltE, 0x1200 /* "~E~infügen" */, kKeyEsc}},
      {"a new bar", {kKeyF3, kKeyEsc}},
  };
  for (const AbandonCase& c : cases) {
    SCOPED_TRACE(c.what);
    WholeProgram program;
    program.writeFile("klopf.ini", ShippedSettings("FM"));
    program.writeFile("config.tkt", SixteenSteps("014", 30, 40));
    DialogKeys keys(program, kDesktopUpMs, 150);
    for (const std::uint16_t key : c.keys) keys.key(key);
    keys.wait(200);
    const double afterMs = keys.now();
    keys.quit();
    ASSERT_EQ(program.run(), 0);
    const TextScreen& after = program.screenAt(afterMs);
    ASSERT_FALSE(after.shows("Editieren von Takt")) << after.dump();
    EXPECT_EQ(after.text(kGuideRow, kGridColumn, kGridWidth), "12341234123412341234123412341234") << after.dump();
    EXPECT_EQ(after.text(kHiHatRow, kGridColumn, kGridWidth), HiHatRow("X X X X X X X X ")) << after.dump();
  }
}

// F3 while a bar of certain bass drum strokes plays, then Esc: the bar goes on with its roll,
// bass drum and hi-hat on every step, not the hi-hat alone until the next roll.
TEST(WholeProgramBarCommandsTest, AnAbandonedNewBarLeavesTheRunningBarItsRoll) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  program.writeFile("config.tkt", BarLines("014", std::vector<int>(16, 0), std::vector<int>(16, 99), std::string(16, 'X')));
  const double f3Ms = kDesktopUpMs + 3 * kStepMsAtTempo80;
  const double escMs = f3Ms + 300;
  program.type({{kDesktopUpMs, kKeyF2}, {f3Ms, kKeyF3}, {escMs, kKeyEsc}, {escMs + 6 * kStepMsAtTempo80, kKeyAltX},
                {escMs + 6 * kStepMsAtTempo80 + 1000, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  std::vector<unsigned> codes;
  for (const FmStroke& s : FmStrokes(program.trace())) {
    if (s.ms > escMs && s.ms < escMs + 5 * kStepMsAtTempo80) codes.push_back(s.code);
  }
  ASSERT_GE(codes.size(), 4u);
  for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], 0x31u) << i;
}

}  // namespace
