// The lesson rule in the whole program: a bar file whose name holds LESSON refuses the commands
// that would change it, each with its message box, while a bar plays.

#include <algorithm>

#include "host/cp437.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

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
    program.writeFile("klopf.ini", ShippedSettings("FM", false, "LESSON1.TKT"));
    program.writeFile("LESSON1.TKT", ReadWholeFile(program.file("config.tkt")));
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
