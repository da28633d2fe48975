// Printing the bar file in the whole program: the printout byte for byte on the printer
// KLOPF_PRINTER names (a file appended to, or a command piped into), the bars in the order of
// the bar index, the current bar the same afterwards, and the box of a printer that fails.

#include "text/cp437.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

constexpr std::uint16_t kKeyAltR = 0x1300;

std::string Printout() {
  const std::string rule = "        " + std::string(63, '-');
  const std::string x16 = "        X X X X X X X X X X X X X X X X ";
  return DosLines({"               Taktdatei config.tkt", rule, "",
                   "        Takt : 002", "        X   ", "        S   ", "          B ", "",
                   "        Takt : 014", x16, "        S   S S S S S S S S S S S S S S ",
                   "        B   B B B B B B B B B B B B B B ", "",
                   "        Takt : 020", "        X X X X ", "                ", "                ", ""});
}

// Prints twice, answering "~J~a", and starts the bar afterwards.
struct PrintRun {
  explicit PrintRun(const std::string& printer) {
    program.writeFile("klopf.ini", ShippedSettings("FM"));
    program.writeFile("config.tkt", BarLines("014", {70, 0, 90, 10, 70, 10, 90, 10, 10, 10, 90, 10, 70, 10, 90, 10},
                                             {95, 0, 15, 10, 95, 5, 10, 10, 95, 10, 15, 10, 95, 10, 10, 50},
                                             "XXXXXXXXXXXXXXXX") +
                                        BarLines("002", {1, 0}, {0, 1}, "X ") + BarLines("020", {0, 0, 0, 0}, {0, 0, 0, 0}, "XXXX"));
    program.setEnvironment("KLOPF_PRINTER", printer);
    program.type({{kDesktopUpMs, kKeyAltR}, {kDesktopUpMs + 300, kKeyEnter}, {kDesktopUpMs + 600, kKeyEnter},
                  {kDesktopUpMs + 900, kKeyAltR}, {kDesktopUpMs + 1200, kKeyEnter}, {kDesktopUpMs + 1500, kKeyEnter},
                  {startMs, kKeyF2}, {startMs + 500, kKeyEsc}, {startMs + 800, kKeyAltX}, {startMs + 1600, kKeyEnter}});
    exitCode = program.run();
  }
  const double startMs = kDesktopUpMs + 2000;
  WholeProgram program;
  int exitCode = -1;
};

TEST(WholeProgramPrintingTest, TheBarListIsAppendedToThePrinterFileInBarIndexOrder) {
  ScratchDir out;
  PrintRun run(out.file("printer.txt"));
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.program.screenAt(kDesktopUpMs + 200).shows("Drucker eingeschalten ?"));
  EXPECT_EQ(ReadWholeFile(out.file("printer.txt")), Printout() + Printout());
  // The current bar is 014 still: its 16 hi-hat marks on the grid when it starts.
  const TextScreen& grid = run.program.screenAt(run.startMs + 300);
  EXPECT_EQ(grid.text(5, 20, 16), "XXXXXXXXXXXXXXXX") << grid.dump();
}

TEST(WholeProgramPrintingTest, ACommandTakesThePrintoutThroughAPipe) {
  ScratchDir out;
  PrintRun run("|cat >> " + out.file("piped.txt"));
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadWholeFile(out.file("piped.txt")), Printout() + Printout());
}

TEST(WholeProgramPrintingTest, APrinterThatCannotBeOpenedOrWrittenGivesAnErrorBox) {
  ScratchDir out;
  for (const std::string& printer : {out.file("no-such-directory/printer.txt"), std::string("|exit 1")}) {
    SCOPED_TRACE(printer);
    PrintRun run(printer);
    ASSERT_EQ(run.exitCode, 0);
    const TextScreen& box = run.program.screenAt(kDesktopUpMs + 500);
    EXPECT_TRUE(box.shows("Fehler beim Drucken: Drucker LPT1 nicht bereit !")) << box.dump();
    EXPECT_TRUE(box.shows("Fehler")) << box.dump();
  }
}

TEST(WholeProgramPrintingTest, AnEmptyBarFilePrintsItsHeaderOnly) {
  ScratchDir out;
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  program.writeFile("config.tkt", "");
  program.setEnvironment("KLOPF_PRINTER", out.file("printer.txt"));
  const double t = kDesktopUpMs;  // the start bar's box is open then
  program.type({{t, kKeyEnter}, {t + 300, kKeyAltR}, {t + 600, kKeyEnter}, {t + 1200, kKeyAltX}, {t + 2000, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  EXPECT_EQ(ReadWholeFile(out.file("printer.txt")),
            DosLines({"               Taktdatei config.tkt", "        " + std::string(63, '-'), ""}));
}

// A device (here the null device) is written directly, not replaced as a printer file is.
TEST(WholeProgramPrintingTest, APrinterDeviceIsWrittenDirectly) {
  PrintRun run("/dev/null");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.program.screenAt(kDesktopUpMs + 500).shows("Fehler beim Drucken")) << run.program.screenAt(kDesktopUpMs + 500).dump();
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

}  // namespace
