// The text windows in the whole program: help files, the start settings, a missing file; they
// scroll with the keys of their scroll bars and leave a playing bar playing.

#include <algorithm>

#include "dialog_keys.h"

namespace {

using namespace program_test;

// "Zeile 001" .. "Zeile <count>", each ended by `end`.
std::string numberedLines(int count, const std::string& end) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    const std::string number = std::to_string(i);
    text += "Zeile " + std::string(number.size() < 3 ? 3 - number.size() : 0, '0') + number + end;
  }
  return text;
}

// The help window's text rows on the screen: 8 to 19 (desktop rows 7 to 18 inside its frame).
constexpr int kFirstTextRow = 8;
constexpr int kLastTextRow = 19;

// The help file that F1 opens, put in place once the installation check has found the shipped
// one: a changed shipped file would end the program at the check, before the desktop.
void ReplaceHelpFileAfterTheCheck(WholeProgram& program, const std::string& text) {
  program.at(kDesktopUpMs - 10, [&program, text] { program.writeFile("ALLGEM.HLP", text); });
}

std::string textRow(const TextScreen& screen, int row) {
  std::string text = screen.text(row, 1, 77);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(WholeProgramTextWindowsTest, AHelpFileOf300LinesScrollsToItsLastLineAndNoFurther) {
  WholeProgram program;
  ReplaceHelpFileAfterTheCheck(program, numberedLines(300, "\r\n"));
  double at = kDesktopUpMs;
  program.type(at, kKeyF1);
  const double openMs = at + 300;
  at = openMs;
  for (int i = 0; i < 30; ++i) program.type(at += 20, kKeyPgDn);  // 360 rows' worth
  const double endMs = at + 300;
  program.type(endMs, kKeyDown);
  const double afterDownMs = endMs + 300;
  program.type({{afterDownMs + 10, kKeyAltX}, {afterDownMs + 1000, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);

  const TextScreen& open = program.screenAt(openMs);
  EXPECT_TRUE(open.shows("ALLGEM.HLP")) << open.dump();
  EXPECT_EQ(textRow(open, kFirstTextRow), "Zeile 001") << open.dump();
  EXPECT_EQ(textRow(open, kLastTextRow), "Zeile 012") << open.dump();
  for (double ms : {endMs, afterDownMs}) {
    const TextScreen& end = program.screenAt(ms);
    EXPECT_EQ(textRow(end, kFirstTextRow), "Zeile 289") << end.dump();
    EXPECT_EQ(textRow(end, kLastTextRow), "Zeile 300") << end.dump();
  }
}

// Every usual line end counts, and so does a last line without one.
TEST(WholeProgramTextWindowsTest, LinesEndedByLfCrOrNothingAreShownAsLines) {
  WholeProgram program;
  ReplaceHelpFileAfterTheCheck(program, "eins\ncr lf\r\ndrei\rvier ohne Ende");
  program.type({{kDesktopUpMs, kKeyF1}, {kDesktopUpMs + 400, kKeyAltX}, {kDesktopUpMs + 1400, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  const TextScreen& screen = program.screenAt(kDesktopUpMs + 300);
  const std::vector<std::string> expected = {"eins", "cr lf", "drei", "vier ohne Ende", ""};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(textRow(screen, kFirstTextRow + static_cast<int>(i)), expected[i]) << screen.dump();
  }
}

// The help command while a bar plays: the window opens and the bar goes on; Alt-W opens a
// second window over it (covering it) with the start settings.
TEST(WholeProgramTextWindowsTest, WindowsOpenWhileABarPlaysOn) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  ReplaceHelpFileAfterTheCheck(program, numberedLines(30, "\r\n"));
  const double helpMs = kDesktopUpMs + 500;
  const double settingsMs = helpMs + 500;
  const double stopMs = settingsMs + 2000;
  program.type({{kDesktopUpMs, kKeyF2}, {helpMs, kKeyF1}, {settingsMs, kKeyAltW}, {stopMs, kKeyEsc},
                {stopMs + 100, kKeyAltX}, {stopMs + 1100, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  const std::vector<FmStroke> strokes = FmStrokes(program.trace());
  const auto whileOpen = std::count_if(strokes.begin(), strokes.end(), [&](const FmStroke& s) {
    return s.ms > settingsMs + 100 && s.ms < stopMs;
  });
  EXPECT_GE(whileOpen, 8) << "a step at tempo 80 lasts 188 ms";
  const TextScreen& screen = program.screenAt(stopMs - 10);
  EXPECT_TRUE(screen.shows("KLOPF.INI")) << screen.dump();
  EXPECT_TRUE(program.screenAt(settingsMs - 10).shows("ALLGEM.HLP")) << program.screenAt(settingsMs - 10).dump();
  const std::string settings = ShippedSettings("FM");
  const std::string firstLine = settings.substr(0, settings.find('\r'));
  EXPECT_EQ(textRow(screen, 4), firstLine) << screen.dump();  // desktop row 3, inside the frame
}

// A bar file of 20,000 bars and a settings file of 20,000 more lines start the program, and the
// settings window scrolls to the last line.
TEST(WholeProgramTextWindowsTest, LargeFilesAreReadWhole) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM") + numberedLines(20000, "\r\n"));
  std::string bars = BarLines("014", {70, 10}, {95, 5}, "XX");
  for (const std::string& number : ManyBarNumbers(20000)) bars += BarLines(number, {1}, {2}, "X");
  program.writeFile("config.tkt", bars);
  const double endMs = kDesktopUpMs + 600;
  program.type({{kDesktopUpMs, kKeyAltW}, {kDesktopUpMs + 300, kKeyCtrlPgDn}, {endMs + 10, kKeyAltX},
                {endMs + 1000, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  const TextScreen& screen = program.screenAt(endMs);
  EXPECT_TRUE(screen.shows("KLOPF.INI")) << screen.dump();
  EXPECT_EQ(textRow(screen, 19), "Zeile 20000") << screen.dump();  // the window's last text row
  EXPECT_TRUE(screen.shows("Takt 014")) << screen.dump();
}

TEST(WholeProgramTextWindowsTest, AMissingHelpFileSaysSoAndOpensNoWindow) {
  WholeProgram program;
  // Gone after the installation check has found it, as when it is removed during a run.
  program.at(kDesktopUpMs - 10, [&program] { program.removeFile("ALLGEM.HLP"); });
  program.type({{kDesktopUpMs, kKeyF1}, {kDesktopUpMs + 400, kKeyEnter}, {kDesktopUpMs + 800, kKeyAltX},
                {kDesktopUpMs + 1800, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  const TextScreen& box = program.screenAt(kDesktopUpMs + 300);
  EXPECT_TRUE(box.shows("Cannot open file ALLGEM.HLP.")) << box.dump();
  const TextScreen& after = program.screenAt(kDesktopUpMs + 700);
  EXPECT_FALSE(after.shows("ALLGEM.HLP")) << after.dump();
}

}  // namespace

namespace {

using namespace program_test;

// Alt-F3 closes the focused text window only: the window below it is focused next, and with no
// window left it changes nothing.
TEST(WholeProgramTextWindowsTest, AltF3ClosesTheFocusedTextWindow) {
  WholeProgram program;
  const double helpMs = kDesktopUpMs + 300;
  const double settingsMs = helpMs + 300;
  const double firstCloseMs = settingsMs + 300;
  const double secondCloseMs = firstCloseMs + 300;
  const double thirdCloseMs = secondCloseMs + 300;
  program.type({{helpMs, kKeyF1}, {settingsMs, kKeyAltW}, {firstCloseMs, kKeyAltF3}, {secondCloseMs, kKeyAltF3},
                {thirdCloseMs, kKeyAltF3}, {thirdCloseMs + 300, kKeyAltX}, {thirdCloseMs + 1300, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  const TextScreen& both = program.screenAt(firstCloseMs - 10);
  ASSERT_TRUE(both.shows("KLOPF.INI")) << both.dump();
  const TextScreen& help = program.screenAt(secondCloseMs - 10);
  EXPECT_FALSE(help.shows("KLOPF.INI")) << help.dump();
  EXPECT_TRUE(help.shows("ALLGEM.HLP")) << help.dump();
  const TextScreen& desktop = program.screenAt(helpMs - 10);
  for (double ms : {thirdCloseMs - 10, thirdCloseMs + 200}) {
    EXPECT_EQ(program.screenAt(ms).cells, desktop.cells) << program.screenAt(ms).dump();
  }
}

}  // namespace
