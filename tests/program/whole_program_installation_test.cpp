// The installation check in the whole program: with every shipped file in place the desktop
// comes; a missing or changed one ends the program with exit code 0 before the desktop.

#include <cstdio>

#include "text/cp437.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

TEST(WholeProgramInstallationTest, AFailedCheckEndsWithCode0BeforeTheDesktop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  WholeProgram program;
  program.removeFile("ALLGEM.HLP");
  std::string edit = ReadWholeFile(program.file("EDIT.HLP"));
  edit[10] = static_cast<char>(edit[10] ^ 0x20);
  program.writeFile("EDIT.HLP", edit);
  program.type(3000, kKeyEnter);  // the wait after the changed file
  // What the screen shows while the check waits goes to the death test's output, matched there.
  program.at(2900, [&program] {
    const TextScreen& screen = program.screens().back().second;
    const bool changed = screen.shows("Datei " + program.file("EDIT.HLP") + std::string(" hat sich geändert !"_cp437)) &&
                         screen.shows("KLOPF neu installieren !");
    std::fprintf(stderr, "waiting: %s%s\n", changed ? "EDIT.HLP changed" : "-",
                 screen.shows("Alt-X Exit") ? ", desktop" : "");
  });
  EXPECT_EXIT(program.run(), testing::ExitedWithCode(0), "waiting: EDIT.HLP changed\n");
}

}  // namespace
