// The start picture in the whole program: checked, shown in mode 0x13 for a second, faded in 63
// frames before the desktop; the closing notice fades after Return. A missing or changed
// picture ends the program with exit code 1 before the display changes.

#include <algorithm>
#include <string>

#include "text/cp437.h"
#include "pc/vga.h"
#include "splash/splash_buffer.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

struct Moment {
  std::uint8_t mode = 0;
  bool showsPicture = false;
  std::uint8_t firstRed = 0;
};

TEST(WholeProgramSplashTest, ThePictureStandsForASecondAndFadesBeforeTheDesktop) {
  WholeProgram program;
  Moment during, after;
  auto look = [](Moment& moment) {
    pc::Machine& machine = *pc::Machine::current();
    const pc::Vga& vga = *machine.find<pc::Vga>();
    moment.mode = vga.mode();
    moment.firstRed = vga.palette()[3 * 0xBF];  // a bright colour of the picture
    const std::uint8_t* screen = machine.memory().at(0xA0000);
    moment.showsPicture = SplashBuffer && std::equal(SplashBuffer->begin(), SplashBuffer->end(), screen) &&
                          std::any_of(screen, screen + kSplashPixels, [](std::uint8_t p) { return p != 0; });
  };
  program.at(1200, [&] { look(during); });
  program.at(kDesktopUpMs, [&] { look(after); });
  program.type({{kDesktopUpMs + 100, kKeyAltX}, {kDesktopUpMs + 1000, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);

  EXPECT_EQ(during.mode, 0x13);
  EXPECT_TRUE(during.showsPicture);
  EXPECT_GT(during.firstRed, 0);
  EXPECT_EQ(after.mode, 0x03);
  EXPECT_TRUE(program.screenAt(kDesktopUpMs).shows("Alt-X Exit"));

  // The picture's colours, then 63 fade steps a second later; after Return the notice's 63.
  const std::vector<double> indexWrites = WriteTimes(program.trace(), 0x3C8);
  ASSERT_EQ(indexWrites.size(), 1u + 63 + 63);
  EXPECT_GE(indexWrites[1] - indexWrites[0], 1000);
  EXPECT_LT(indexWrites[63], kDesktopUpMs);
  const std::vector<double> readIndex = WriteTimes(program.trace(), 0x3C7);
  ASSERT_EQ(readIndex.size(), 1u);
  EXPECT_LT(readIndex[0], kDesktopUpMs + 1000) << "the notice's colours are read before Return";
  EXPECT_GE(indexWrites[64], kDesktopUpMs + 1000) << "the notice fades after Return";
}

TEST(WholeProgramSplashTest, AMissingOrChangedPictureEndsWithCode1BeforeTheDisplayChanges) {
  struct Case {
    const char* what;
    bool remove;
    std::string line;  // after the full name
    bool waits;
  };
  const Case cases[] = {
      {"missing", true, " nicht vorhanden !", false},
      {"changed", false, std::string(" hat sich geändert !"_cp437), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WholeProgram program;
    if (c.remove) {
      program.removeFile("drum322.gif");
    } else {
      std::string picture = ReadWholeFile(program.file("drum322.gif"));
      picture[100] = static_cast<char>(picture[100] ^ 0x01);
      program.writeFile("drum322.gif", picture);
    }
    bool waitedForReturn = false;  // events come only while the program waits
    program.at(990, [&] { waitedForReturn = true; });
    if (c.waits) program.type(1000, kKeyEnter);
    EXPECT_EQ(program.run(), 1);
    const TextScreen& screen = program.screens().back().second;
    EXPECT_EQ(screen.text(0, 0, 80).substr(0, 6 + program.file("drum322.gif").size() + c.line.size()),
              "Datei " + program.file("drum322.gif") + c.line)
        << screen.dump();
    EXPECT_EQ(screen.row(1).substr(0, 24) == "KLOPF neu installieren !", c.waits) << screen.dump();
    EXPECT_TRUE(WriteTimes(program.trace(), 0x3C8).empty()) << "no picture colours";
    EXPECT_EQ(waitedForReturn, c.waits);
  }
}

}  // namespace
