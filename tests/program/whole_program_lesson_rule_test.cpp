// The lesson rule in the whole program: a bar file whose name holds LESSON refuses the commands
// that would change it, each with its message box, while a bar plays.

#include <algorithm>

#include "common/bar_definition.h"
#include "dialog_keys.h"
#include "text/cp437.h"

namespace {

using namespace program_test;

// A lesson file of the user's, with the bars of config.tkt: the shipped lessons must stay as
// they are, or the installation check ends the program at its start.
constexpr const char* kLessonFile = "LESSON10.TKT";

struct LessonCase {
  std::uint16_t key;
  const char* message;  // UTF-8
  bool stopsPlayback;
};

// Each refusal shows its box at once, the bar holds while it is open, and after O~K~ the
// commands that stop playback have stopped it.
TEST(WholeProgramLessonRuleTest, ALessonBarFileRefusesTheCommandsThatWouldChangeIt) {
  const std::vector<LessonCase> cases = {
      {kKeyF5, "Speichern in LESSON*.* Dateien nicht erlaubt !", false},
      {kKeyAltC, "Löschen aus LESSON*.* Dateien nicht erlaubt !", true},
      {kKeyF3, "Einfügen von neuen Takten in LESSON*.* Dateien nicht erlaubt !", false},
      {kKeyAltE, "Editieren von LESSON*.* Dateien nicht erlaubt !", false},
      {kKeyAltU, "Aufnahme bei geladener LESSON*.* Datei nicht erlaubt !", true},
  };
  const double keyMs = kDesktopUpMs + 3 + 3 * kStepMsAtTempo80 + 40;
  const double closeMs = keyMs + 500;
  for (const LessonCase& c : cases) {
    SCOPED_TRACE(c.message);
    WholeProgram program;
    program.writeFile("klopf.ini", ShippedSettings("FM", false, kLessonFile));
    program.writeFile(kLessonFile, ReadWholeFile(program.file("config.tkt")));
    program.type({{kDesktopUpMs, kKeyF2}, {keyMs, c.key}, {closeMs, kKeyEnter}, {closeMs + 1000, kKeyEsc},
                  {closeMs + 1100, kKeyAltX}, {closeMs + 2000, kKeyEnter}});
    ASSERT_EQ(program.run(), 0);
    const TextScreen& box = program.screenAt(keyMs + 300);
    EXPECT_TRUE(box.shows(cp437::fromUtf8(c.message))) << box.dump();
    EXPECT_TRUE(box.shows("Information")) << box.dump();
    EXPECT_FALSE(program.screenAt(closeMs + 100).shows(cp437::fromUtf8(c.message)));
    const std::vector<FmStroke> strokes = FmStrokes(program.trace());
    const auto afterClose = std::count_if(strokes.begin(), strokes.end(), [&](const FmStroke& s) {
      return s.ms > closeMs && s.ms < closeMs + 1000;
    });
    EXPECT_EQ(afterClose > 0, !c.stopsPlayback) << afterClose;
    const auto whileOpen = std::count_if(strokes.begin(), strokes.end(), [&](const FmStroke& s) {
      return s.ms > keyMs + 200 && s.ms < closeMs;  // the key's pass plays one step first
    });
    EXPECT_EQ(whileOpen, 0) << "the bar holds while the box is open";
  }
}

// F8 and Alt-Q with a number the lesson file does not have, "~J~a" to make it: refused as F3
// is, before the editor opens; the file and the bar stay as they were.
TEST(WholeProgramLessonRuleTest, ANewNumberInTheLoadBarDialogsIsRefusedForALessonFile) {
  for (const std::uint16_t key : {kKeyF8, kKeyAltQ}) {
    SCOPED_TRACE(key);
    WholeProgram program;
    program.writeFile("klopf.ini", ShippedSettings("FM", false, kLessonFile));
    const std::string lesson = ReadWholeFile(program.file("config.tkt"));
    program.writeFile(kLessonFile, lesson);
    std::string bar;
    DialogKeys keys(program, kDesktopUpMs);
    keys.key(key).key(kKeyTab, 2).text("999").key(kKeyEnter).wait(200).key(kKeyJ).wait(200);
    const double refusedMs = keys.now();
    keys.key(kKeyEnter).wait(200);
    const double closedMs = keys.now();
    keys.key(kKeyEnter).key(kKeyEnter).wait(300).look([&bar] { bar = BarDefinition.BarNumber; }).quit();
    ASSERT_EQ(program.run(), 0);
    const TextScreen& refused = program.screenAt(refusedMs);
    EXPECT_TRUE(refused.shows(cp437::fromUtf8("Einfügen von neuen Takten in LESSON*.* Dateien nicht erlaubt !")))
        << refused.dump();
    EXPECT_TRUE(refused.shows("Information")) << refused.dump();
    EXPECT_FALSE(program.screenAt(closedMs).shows("Editieren von Takt")) << program.screenAt(closedMs).dump();
    EXPECT_EQ(bar, "014");
    EXPECT_EQ(ReadWholeFile(program.file(kLessonFile)), lesson);
  }
}

TEST(WholeProgramLessonRuleTest, LowerCaseLessonInTheNameDoesNotCount) {
  WholeProgram lowerCase;
  lowerCase.writeFile("klopf.ini", ShippedSettings("FM", false, "lesson3.tkt"));
  lowerCase.writeFile("lesson3.tkt", ReadWholeFile(lowerCase.file("config.tkt")));
  lowerCase.type({{kDesktopUpMs, kKeyF5}, {kDesktopUpMs + 500, kKeyEsc}, {kDesktopUpMs + 600, kKeyEsc},
                  {kDesktopUpMs + 1000, kKeyAltX}, {kDesktopUpMs + 2000, kKeyEnter}});
  ASSERT_EQ(lowerCase.run(), 0);
  EXPECT_FALSE(lowerCase.screenAt(kDesktopUpMs + 300).shows("LESSON*.*")) << lowerCase.screenAt(kDesktopUpMs + 300).dump();
}

}  // namespace
