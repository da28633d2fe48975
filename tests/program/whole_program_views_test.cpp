// The desktop's status views in the whole program: what the screen shows at their places.

#include "common/playback_state.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

// Key codes as the PC BIOS gives them: the scan code in the high byte and the character in the low
// byte, which is 0 for a key without a character.
constexpr std::uint16_t kKeyF8Here = 0x4200;
constexpr std::uint16_t kKeyAltQHere = 0x1000;


// A status information line of 76 columns with the texts at their columns.
std::string statusLine(std::initializer_list<std::pair<int, std::string>> texts) {
  // Each text overwrites as many blanks as it is long, so the line keeps its 76 columns as long as
  // no text runs past the end; one that did would lengthen it. A column above 76 throws. Texts are
  // placed in list order, a later one over an earlier one.
  std::string line(76, ' ');
  for (const auto& [column, text] : texts) line.replace(column, text.size(), text);
  return line;
}

struct StatusCase {
  const char* what;
  std::string sound;
  bool midiVocOk;
  std::vector<std::uint16_t> keys;  // typed one after the other from kDesktopUpMs on
  // A plain function pointer, so only lambdas without captures fit; nullptr leaves the settings as
  // the program starts them.
  void (*settingsOfDialogs)();      // what the options and accent dialogs would set
  std::string expected;
};

TEST(WholeProgramViewsTest, TheStatusInformationShowsTheSettingsAtTheirColumns) {
  // 17 characters long, so the tempo number, right-aligned in three columns, follows directly at
  // column 17.
  const std::string common = "Takt 014   Tempo ";
  const std::vector<StatusCase> cases = {
      {"start values", "FM", false, {}, nullptr,
       statusLine({{0, common}, {17, " 80"}, {22, "DB-Off"}, {40, "Beton-Off"}, {51, "Gleichz-Off"}, {63, "FM"}})},
      {"every option on", "SPEAKER", false, {kKeyF7},
       [] {
         // This number is itself shown, as " 5" at column 36, whereas the accent beat below only
         // turns "Beton-Off" into "Beton-On". The cases after this one expect "Off" again, so they
         // rely on each new WholeProgram beginning with the start values.
         PlaybackSettings.HumanError = 5;
         PlaybackSettings.AccentBeat = 3;
         PlaybackSettings.Simultaneous = true;
       },
       statusLine({{0, common}, {17, " 80"}, {22, "DB-On"}, {30, "H-Err "}, {36, " 5"}, {40, "Beton-On"},
                   {51, "Gleichz-On"}, {63, "Speaker"}})},
      {"tempo 220 fills its three columns", "FM", false, std::vector<std::uint16_t>(75, kKeyGreyPlus), nullptr,
       statusLine({{0, common}, {17, "220"}, {22, "DB-Off"}, {40, "Beton-Off"}, {51, "Gleichz-Off"}, {63, "FM"}})},
      {"tempo 20 at the slow end", "VOC", true, std::vector<std::uint16_t>(35, kKeyGreyMinus), nullptr,
       statusLine({{0, common}, {17, " 20"}, {22, "DB-Off"}, {40, "Beton-Off"}, {51, "Gleichz-Off"}, {63, "Voc"}})},
      {"samples through the speaker", "SPEAKERVOC", false, {}, nullptr,
       statusLine({{0, common}, {17, " 80"}, {22, "DB-Off"}, {40, "Beton-Off"}, {51, "Gleichz-Off"}, {63, "Speaker-Voc"}})},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.what);
    WholeProgram program;
    program.setEnvironment("BLASTER", "A220 I5 D1 H5 T6");
    program.writeFile("klopf.ini", ShippedSettings(c.sound, c.midiVocOk));
    // Set 1 ms before the desktop time and so ahead of the first key, which comes 10 ms after it.
    if (c.settingsOfDialogs != nullptr) program.at(kDesktopUpMs - 1, c.settingsOfDialogs);
    double at = kDesktopUpMs;
    for (std::uint16_t key : c.keys) program.type(at += 10, key);
    // Counted from the last key, so long key lists are worked off first: 75 keys end at 750 ms
    // after the desktop time and the look comes at 1250 ms. Alt-X follows only after the look.
    const double lookMs = at + 500;
    program.type({{lookMs + 10, kKeyAltX}, {lookMs + 1000, kKeyEnter}});
    ASSERT_EQ(program.run(), 0);
    const TextScreen& screen = program.screenAt(lookMs);
    // The line begins at screen column 2, so column 17 of the expected text is screen column 19.
    EXPECT_EQ(screen.text(22, 2, 76), c.expected) << screen.dump();
    EXPECT_EQ(screen.attribute(22, 2), 0x31);   // "Takt "
    // Column 8 of the line, the first blank after the eight characters of "Takt 014".
    EXPECT_EQ(screen.attribute(22, 10), 0x71);  // the background between the texts
    EXPECT_EQ(screen.attribute(22, 77), 0x71);
  }
}

// Alt-C deletes bar "014" and loads the file's first bar, whose number's last character
// chooses the count guide.
TEST(WholeProgramViewsTest, TheCountGuideFollowsTheLastCharacterOfTheBarNumber) {
  const std::string bar014 = BarLines("014", std::vector<int>(16, 0), std::vector<int>(16, 0), std::string(16, 'X'));
  // The guide's length does not depend on the bar's steps: the bars loaded after the deletion have
  // 8 steps each, yet their guides are 16, 24 or 32 characters long. "01A" gets the same guide as
  // "015".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"014", "12341234123412341234123412341234"}, {"012", "1 2 3 4 1 2 3 4 "},
      {"013", "123123123123123123123123"},          {"016", "1 2 3 4 5 6 1 2 3 4 5 6 "},
      {"015", "1 2 3 4 1 2 3 4 1 2 3 4 1 2 3 4 "},  {"01A", "1 2 3 4 1 2 3 4 1 2 3 4 1 2 3 4 "},
  };
  for (const auto& [number, guide] : cases) {
    SCOPED_TRACE(number);
    WholeProgram program;
    // Bar "014" is the one shown at the start, so its own case needs no deletion. The file then
    // holds two bars of that number, and the 16 hi-hats expected below are those of the first.
    const bool deleting = number != "014";
    program.writeFile("config.tkt",
                      bar014 + BarLines(number, std::vector<int>(8, 0), std::vector<int>(8, 0), std::string(8, 'X')));
    if (deleting) program.type({{kDesktopUpMs, kKeyAltC}, {kDesktopUpMs + 300, kKeyEnter}});
    program.type({{kDesktopUpMs + 1000, kKeyAltX}, {kDesktopUpMs + 2000, kKeyEnter}});
    ASSERT_EQ(program.run(), 0);
    const TextScreen& screen = program.screenAt(kDesktopUpMs + 900);
    EXPECT_EQ(screen.text(4, 20, 40), guide + std::string(40 - guide.size(), ' ')) << screen.dump();
    EXPECT_EQ(screen.text(22, 2, 8), "Takt " + number);
    EXPECT_EQ(screen.text(5, 20, 40), std::string(deleting ? 8 : 16, 'X') + std::string(deleting ? 32 : 24, ' '));
    if (deleting) {
      EXPECT_EQ(ReadWholeFile(program.file("config.tkt")).find("014 "), std::string::npos);
    }
  }
}

// A bar loaded while another plays: the grid, the repetition number and the step marks show
// the new bar at once (its hi-hats, rows not yet rolled, the mark on step 0), not at the next F2.
TEST(WholeProgramViewsTest, TheViewsFollowANewlyLoadedBarAtOnce) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> keys;  // typed 300 ms apart while step 10 of the first repetition sounds
    std::string number;               // the bar shown afterwards
    std::string hiHats;
  };
  const std::vector<Case> cases = {
      {"Alt-C deletes the bar, the file's other one of 8 steps comes", {kKeyAltC, kKeyEnter}, "012", std::string(8, 'X')},
      {"Alt-Q reads the bar anew", {kKeyAltQHere, kKeyEnter}, "014", std::string(16, 'X')},
      {"F8 reads the bar anew", {kKeyF8Here, kKeyEnter}, "014", std::string(16, 'X')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WholeProgram program;
    program.writeFile("config.tkt", BarLines("014", std::vector<int>(16, 0), std::vector<int>(16, 99), std::string(16, 'X')) +
                                        BarLines("012", std::vector<int>(8, 0), std::vector<int>(8, 99), std::string(8, 'X')));
    // 40 ms into step 10, counted from 0, which is the eleventh step of the bar.
    const double duringStep10 = kDesktopUpMs + 3 + 10 * kStepMsAtTempo80 + 40;
    program.type(kDesktopUpMs, kKeyF2);
    double at = duringStep10;
    // The second key comes 300 ms after the first and the look 600 ms after the second. That is
    // more than three steps at tempo 80, so a mark still on step 0 belongs to a bar that is not
    // playing on.
    for (std::uint16_t key : c.keys) program.type(at, key), at += 300;
    const double lookMs = at + 300;
    program.type({{lookMs + 100, kKeyAltX}, {lookMs + 1000, kKeyEnter}});
    ASSERT_EQ(program.run(), 0);
    const TextScreen& before = program.screenAt(duringStep10 - 20);
    // Asserted because the later checks mean something only if the old bar had filled row 7 and
    // moved its mark to step 10, at column 30. All 16 columns are filled by then, including those
    // of steps still to come.
    ASSERT_EQ(before.text(7, 20, 16), std::string(16, 'B')) << before.dump();
    ASSERT_EQ(before.text(3, 20, 11), std::string(10, ' ') + "\x0E") << before.dump();
    const TextScreen& after = program.screenAt(lookMs);
    SCOPED_TRACE(after.dump());
    EXPECT_EQ(after.text(22, 2, 8), "Takt " + c.number);
    // Compared over the full 32 columns, so that hi-hats left over from the former 16 steps would
    // show behind the 8 of bar "012".
    EXPECT_EQ(after.text(5, 20, 32), c.hiHats + std::string(32 - c.hiHats.size(), ' '));
    EXPECT_EQ(after.text(7, 20, 32), std::string(32, ' '));  // not rolled yet
    EXPECT_EQ(after.text(3, 20, 32), "\x0E" + std::string(31, ' '));
    EXPECT_EQ(after.text(8, 20, 32), "\x0E" + std::string(31, ' '));
    EXPECT_EQ(after.text(3, 18, 1), "1");
  }
}

// Plays a bar longer than the grid once and looks at the screen during each of its steps. The grid
// must stay unchanged while the mark runs through 32 columns and then disappears, though the sound
// goes on to the end.
TEST(WholeProgramViewsTest, ABarOf48StepsShowsItsFirst32AndNoMarkBeyondThem) {
  WholeProgram program;
  program.writeFile("config.tkt", BarLines("014", std::vector<int>(48, 0), std::vector<int>(48, 99), std::string(48, 'X')));
  // Esc comes 40 ms into step 47, the bar's last.
  program.type({{kDesktopUpMs, kKeyF2}, {kDesktopUpMs + 3 + 47 * kStepMsAtTempo80 + 40, kKeyEsc}, {kDesktopUpMs + 12000, kKeyAltX},
                {kDesktopUpMs + 13000, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  const std::vector<FmStroke> strokes = FmStrokes(program.trace());
  // One stroke for each of the 48 steps and one more after them, which the loop leaves out.
  ASSERT_EQ(strokes.size(), 49u);
  for (std::size_t step = 0; step < 48; ++step) {
    // Timed by the stroke itself rather than by calculation; 40 ms later the step is still
    // sounding.
    const TextScreen& screen = program.screenAt(strokes[step].ms + 40);
    std::string marks(32, ' ');
    // Step 31 has its mark at screen column 51; from step 32 on the row is expected blank.
    if (step < 32) marks[step] = '\x0E';
    // 40 columns are read, 8 more than the grid has, so a mark running on past it at steps 32 to
    // 39 would be noticed.
    EXPECT_EQ(screen.text(3, 20, 40), marks + std::string(8, ' ')) << step;
    EXPECT_EQ(screen.text(8, 20, 40), marks + std::string(8, ' ')) << step;
    EXPECT_EQ(screen.text(5, 20, 40), std::string(32, 'X') + std::string(8, ' ')) << step;
    EXPECT_EQ(screen.text(7, 20, 40), std::string(32, 'B') + std::string(8, ' ')) << step;
    EXPECT_EQ(strokes[step].code, 0x31u) << step;  // the 33rd to 48th steps sound all the same
  }
}

}  // namespace
