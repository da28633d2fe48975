// The bar editor and the bar file commands in the whole program: a bar edited with the keys as
// a user types them, stored with "~S~ichern" and "Speichern als", and the bar file read back
// from the disk.

#include <string>
#include <vector>

#include "text/cp437.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

constexpr std::uint16_t kKeyTab = 0x0F09;
constexpr std::uint16_t kKeyShiftTab = 0x0F00;
constexpr std::uint16_t kKeyDown = 0x5000;
constexpr std::uint16_t kKeyPgDn = 0x5100;
constexpr std::uint16_t kKeyAltA = 0x1E00;
constexpr std::uint16_t kKeyAltH = 0x2300;
constexpr std::uint16_t kKeyAltL = 0x2600;
constexpr std::uint16_t kKeySpace = 0x3920;
constexpr std::uint16_t kKeyN = 0x316E;
constexpr std::uint16_t kKey0 = 0x0B30;
constexpr std::uint16_t kKey2 = 0x0332;
constexpr std::uint16_t kKey3 = 0x0433;
constexpr std::uint16_t kKey7 = 0x0837;
constexpr std::uint16_t kKeyAltEInsert = kKeyAltE;  // "~E~infügen" while the editor is open

constexpr double kKeyGapMs = 60;

// A bar as its steps: every value differs, so a shifted or lost step shows in the file.
struct Bar {
  std::string number;
  std::vector<int> snare, bass;
  std::string hiHat;

  static Bar Steps(const std::string& number, int count) {
    Bar bar{number, {}, {}, {}};
    for (int i = 0; i < count; ++i) {
      bar.snare.push_back((10 + i) % 100);
      bar.bass.push_back((60 + i) % 100);
      bar.hiHat += (i % 2 == 0) ? 'X' : ' ';
    }
    return bar;
  }
  std::string lines() const { return BarLines(number, snare, bass, hiHat); }
  Bar without(int step) const {
    Bar b = *this;
    b.snare.erase(b.snare.begin() + step);
    b.bass.erase(b.bass.begin() + step);
    b.hiHat.erase(b.hiHat.begin() + step);
    return b;
  }
  Bar withNewStep(int step) const {
    Bar b = *this;
    b.snare.insert(b.snare.begin() + step, 0);
    b.bass.insert(b.bass.begin() + step, 0);
    b.hiHat.insert(b.hiHat.begin() + step, 'X');
    return b;
  }
};

std::vector<std::uint16_t> Repeat(std::uint16_t key, int times) { return std::vector<std::uint16_t>(times, key); }
std::vector<std::uint16_t> Join(std::initializer_list<std::vector<std::uint16_t>> parts) {
  std::vector<std::uint16_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The editor lies centred on the desktop: its row r (1..10) on screen line r + 5, the step
// number in columns 4-6.
std::string ShownSteps(const TextScreen& screen) {
  std::string steps;
  for (int row = 1; row <= 10; ++row) steps += screen.text(row + 5, 4, 3) + (row < 10 ? "," : "");
  return steps;
}
std::string StepList(int first) {
  std::string steps;
  for (int i = 0; i < 10; ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "%3d", first + i);
    steps += std::string(text) + (i < 9 ? "," : "");
  }
  return steps;
}

// Alt-E opens the editor on the file's one bar; then the keys, one every kKeyGapMs; then the
// program ends. What the screen showed after each key is kept.
struct EditorRun {
  WholeProgram program;
  double firstKeyMs = kDesktopUpMs + 200;

  explicit EditorRun(const Bar& bar) {
    program.writeFile("klopf.ini", ShippedSettings("FM"));
    program.writeFile("config.tkt", bar.lines());
  }
  double keyMs(std::size_t i) const { return firstKeyMs + kKeyGapMs * static_cast<double>(i + 1); }
  // The screen shortly after key i.
  const TextScreen& after(std::size_t i) const { return program.screenAt(keyMs(i) + kKeyGapMs / 2); }
  int run(const std::vector<std::uint16_t>& keys) {
    program.type(kDesktopUpMs + 200, kKeyAltE);
    for (std::size_t i = 0; i < keys.size(); ++i) program.type(keyMs(i), keys[i]);
    const double end = keyMs(keys.size()) + 500;
    program.type({{end, kKeyAltX}, {end + 1000, kKeyEnter}});
    return program.run();
  }
  std::string barFile() const { return ReadWholeFile(program.file("config.tkt")); }
};

// "~S~ichern", the number kept, and "~J~a" to store over the bar.
const std::vector<std::uint16_t> kSaveOver = {kKeyEnter, kKeyEnter, kKeyEnter};

struct EditCase {
  const char* name;
  int steps;
  std::vector<std::uint16_t> keys;
  std::function<Bar(const Bar&)> expected;
};

TEST(WholeProgramBarEditorTest, EditsReachTheBarFileAsTheEditorMadeThem) {
  const std::vector<EditCase> cases = {
      // The window at steps 6..15, the focus on the last row's hi-hat box: the cursor step is 15.
      {"delete at the last step", 16, Join({Repeat(kKeyPgDn, 2), Repeat(kKeyShiftTab, 9), {kKeyAltL}, kSaveOver}),
       [](const Bar& b) { return b.without(15); }},
      // The focus stays on the first row's slider while the window moves to steps 4..13.
      {"delete where a focused slider stands after PgDn", 16, Join({{kKeyPgDn, kKeyAltL}, kSaveOver}),
       [](const Bar& b) { return b.without(4); }},
      {"insert at step 3", 16, Join({Repeat(kKeyTab, 15), {kKeyAltEInsert}, kSaveOver}),
       [](const Bar& b) { return b.withNewStep(3); }},
      // Row 3's bass field: the 7 belongs to step 2 although the rows move at once.
      {"typing 7 and Down commits 7", 16, Join({Repeat(kKeyTab, 12), {kKey7, kKeyDown}, kSaveOver}),
       [](Bar b) {
         b.bass[2] = 7;
         return b;
       }},
      {"the hi-hat dialog with 3", 16, Join({{kKeyAltH, kKeyTab, kKey3, kKeyEnter}, kSaveOver}),
       [](Bar b) {
         for (std::size_t i = 0; i < b.hiHat.size(); ++i) b.hiHat[i] = (i % 3 == 0) ? 'X' : ' ';
         return b;
       }},
      // Steps inserted and deleted, a number typed, the hi-hat toggled: "~A~bbruch", then the
      // editor again and stored unchanged: the bar is the one before the changes.
      {"~A~bbruch restores the bar", 16,
       Join({Repeat(kKeyTab, 2), {kKey7, kKeyTab, kKeyTab, kKeySpace, kKeyAltEInsert, kKeyAltEInsert, kKeyAltL},
             {kKeyAltA, kKeyAltE}, kSaveOver}),
       [](const Bar& b) { return b; }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bar bar = Bar::Steps("014", c.steps);
    EditorRun run(bar);
    ASSERT_EQ(run.run(c.keys), 0);
    EXPECT_EQ(run.barFile(), c.expected(bar).lines());
  }
}

TEST(WholeProgramBarEditorTest, PgDnMovesTheWindowFourStepsUpToTheLastStep) {
  EditorRun run(Bar::Steps("014", 16));
  ASSERT_EQ(run.run({kKeyPgDn, kKeyPgDn, kKeyDown, kKeyEsc}), 0);
  EXPECT_EQ(ShownSteps(run.program.screenAt(run.firstKeyMs + 30)), StepList(0)) << run.program.screenAt(run.firstKeyMs + 30).dump();
  EXPECT_EQ(ShownSteps(run.after(0)), StepList(4));
  EXPECT_EQ(ShownSteps(run.after(1)), StepList(6));
  EXPECT_EQ(ShownSteps(run.after(2)), StepList(6));
}

TEST(WholeProgramBarEditorTest, DeletingTheLastStepMovesTheWindowUpOne) {
  EditorRun run(Bar::Steps("014", 16));
  ASSERT_EQ(run.run(Join({Repeat(kKeyPgDn, 2), Repeat(kKeyShiftTab, 9), {kKeyAltL, kKeyEsc}})), 0);
  EXPECT_EQ(ShownSteps(run.after(11)), StepList(5)) << run.after(11).dump();
}

// A bar of 10 steps keeps its steps on "~L~öschen", one of 128 on "~E~infügen": an information
// box in two lines, and the bar as it was.
TEST(WholeProgramBarEditorTest, TheStepCountStaysWithinTenAnd128) {
  struct LimitCase {
    int steps;
    std::uint16_t key;
    const char* line1;  // UTF-8
    const char* line2;
  };
  const std::vector<LimitCase> cases = {
      {10, kKeyAltL, "Ein Takt muß aus mindestens 10 ", "Schlägen bestehen !"},
      {128, kKeyAltEInsert, "Ein Takt kann aus höchstens 128 ", "Schlägen bestehen !"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.steps);
    const Bar bar = Bar::Steps("014", c.steps);
    EditorRun run(bar);
    ASSERT_EQ(run.run(Join({{c.key, kKeyEnter}, kSaveOver})), 0);
    const TextScreen& box = run.after(0);
    EXPECT_TRUE(box.shows("Information")) << box.dump();
    EXPECT_NE(box.text(10, 0, 80).find(cp437::fromUtf8(c.line1)), std::string::npos) << box.dump();
    EXPECT_NE(box.text(11, 0, 80).find(cp437::fromUtf8(c.line2)), std::string::npos) << box.dump();
    EXPECT_EQ(run.barFile(), bar.lines());
  }
}

// "Speichern als" over a number the file has, answered "~N~ein": a second dialog with an empty
// field takes the new number.
TEST(WholeProgramBarEditorTest, NoToStoringOverABarAsksForAnotherNumber) {
  const Bar bar = Bar::Steps("014", 16);
  EditorRun run(bar);
  ASSERT_EQ(run.run({kKeyTab, kKeyTab, kKey7, kKeyEnter, kKeyEnter, kKeyN, kKey0, kKey2, kKey0, kKeyEnter}), 0);
  EXPECT_TRUE(run.after(4).shows(cp437::fromUtf8("Takt schon vorhanden. Takt überschreiben ?"))) << run.after(4).dump();
  const TextScreen& second = run.after(5);
  EXPECT_TRUE(second.shows("Speichern als")) << second.dump();
  EXPECT_EQ(second.text(10, 37, 4), "    ") << second.dump();
  Bar stored = bar;
  stored.number = "020";
  stored.bass[0] = 7;
  EXPECT_EQ(run.barFile(), bar.lines() + stored.lines());
}

TEST(WholeProgramBarEditorTest, ABlankBarNumberIsRefusedAndAskedAgain) {
  const Bar bar = Bar::Steps("014", 16);
  EditorRun run(bar);
  ASSERT_EQ(run.run({kKeyEnter, kKeySpace, kKeyEnter, kKeyEnter, kKey0, kKey2, kKey0, kKeyEnter}), 0);
  EXPECT_TRUE(run.after(2).shows("Bitte eine Taktnummer eingeben !")) << run.after(2).dump();
  EXPECT_TRUE(run.after(3).shows("Speichern als")) << run.after(3).dump();
  Bar stored = bar;
  stored.number = "020";
  EXPECT_EQ(run.barFile(), bar.lines() + stored.lines());
}

}  // namespace

namespace {

// F5 while a bar of even chances plays: the pattern on the bar grid is stored as a bar of fixed
// hits under the number typed, and is the current bar afterwards.
TEST(WholeProgramBarFileCommandsTest, F5WhilePlayingStoresTheRolledPattern) {
  Bar chances = Bar::Steps("014", 16);
  std::fill(chances.snare.begin(), chances.snare.end(), 50);
  std::fill(chances.bass.begin(), chances.bass.end(), 50);
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  program.writeFile("config.tkt", chances.lines());
  const double f5Ms = kDesktopUpMs + 5 * kStepMsAtTempo80;
  program.type({{kDesktopUpMs, kKeyF2}, {f5Ms, kKeyF5}, {f5Ms + 400, kKey0}, {f5Ms + 450, kKey3}, {f5Ms + 500, kKey0},
                {f5Ms + 550, kKeyEnter}, {f5Ms + 900, kKeyEsc}, {f5Ms + 1000, kKeyAltX}, {f5Ms + 1800, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  // The grid's rows on the screen: hi-hat, snare, bass from column 20, a step per column.
  const TextScreen& grid = program.screenAt(f5Ms + 350);  // the key's pass plays a step first
  ASSERT_TRUE(grid.shows("Speichern als")) << grid.dump();
  Bar frozen = chances;
  frozen.number = "030";
  int hits = 0;
  for (int step = 0; step < 16; ++step) {
    frozen.snare[step] = grid.text(6, 20 + step, 1) == "S" ? 99 : 0;
    frozen.bass[step] = grid.text(7, 20 + step, 1) == "B" ? 99 : 0;
    hits += (frozen.snare[step] + frozen.bass[step]) / 99;
  }
  EXPECT_GT(hits, 0) << grid.dump();
  EXPECT_EQ(ReadWholeFile(program.file("config.tkt")), chances.lines() + frozen.lines());
  EXPECT_TRUE(program.screenAt(f5Ms + 800).shows("Takt 030")) << program.screenAt(f5Ms + 800).dump();
}

}  // namespace

namespace {

// "S~t~art" plays the bar being edited (a new bar with the bass drum set to certain on its
// first step) until a key is pressed; that key, Esc, then closes the editor.
TEST(WholeProgramBarEditorTest, StartPlaysTheEditedBarUntilAKeyWhichThenActsOnTheEditor) {
  constexpr std::uint16_t kKeyAltT = 0x1400;
  constexpr std::uint16_t kKeyEnd = 0x4F00;
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  const double startMs = kDesktopUpMs + 300;
  const double escMs = startMs + 1000;
  program.type({{kDesktopUpMs, kKeyF3}, {kDesktopUpMs + 200, kKeyEnd}, {startMs, kKeyAltT}, {escMs, kKeyEsc},
                {escMs + 500, kKeyAltX}, {escMs + 1500, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  std::vector<unsigned> codes;
  for (const FmStroke& s : FmStrokes(program.trace())) {
    if (s.ms > startMs && s.ms < escMs + 400) codes.push_back(s.code);
  }
  ASSERT_GE(codes.size(), 4u);
  EXPECT_LE(codes.size(), 7u) << "no step after the key";
  EXPECT_EQ(codes[0], 0x31u) << "bass drum and hi-hat on the first step";
  for (std::size_t i = 1; i < codes.size(); ++i) EXPECT_EQ(codes[i], 0x21u) << i;
  EXPECT_TRUE(program.screenAt(escMs - 100).shows("Editieren von Takt neu"));
  EXPECT_FALSE(program.screenAt(escMs + 300).shows("Editieren von Takt")) << program.screenAt(escMs + 300).dump();
}

}  // namespace

namespace {

// The sliders' colours: the focused slider lights up (arrows in the input line colour, on the
// scroll bar's page), one that has lost the focus is plain (the dialog's colours). Building the
// rows passes the focus over every slider, so all but the focused one are plain. Sampled at
// a slider's left arrow and the page cell after the next.
TEST(WholeProgramBarEditorTest, AFocusedSliderLightsUpAndTurnsPlainWhenItLosesTheFocus) {
  EditorRun run(Bar::Steps("014", 16));
  ASSERT_EQ(run.run({kKeyTab, kKeyEsc}), 0);
  struct Sample {
    const TextScreen& screen;
    int row, column;
    std::uint8_t arrow, page;
  };
  const TextScreen& opened = run.program.screenAt(run.firstKeyMs + 30);
  const TextScreen& tabbed = run.after(0);
  const std::vector<Sample> samples = {
      {opened, 6, 9, 0x1F, 0x13},  // the first row's bass slider, focused
      {opened, 6, 31, 0x7F, 0x70},  // its snare slider
      {opened, 7, 9, 0x7F, 0x70},   // the second row's bass slider
      {tabbed, 6, 9, 0x7F, 0x70},   // Tab: the focus goes to the snare slider
      {tabbed, 6, 31, 0x1F, 0x13},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(testing::Message() << s.row << "," << s.column);
    EXPECT_EQ(s.screen.attribute(s.row, s.column), s.arrow) << s.screen.dump();
    EXPECT_EQ(s.screen.attribute(s.row, s.column + 2), s.page);
  }
}

}  // namespace
