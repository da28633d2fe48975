// A first start of the whole program on a PC without a sound card: the detection's notices
// wait for Return, then the settings file of a machine without a card is written, before the
// desktop comes up with FM sound.

#include <filesystem>

#include "text/cp437.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

std::string noticeLine(std::string_view text) {
  std::string line = "= " + std::string(text);
  line.resize(64, ' ');
  return line + "=";
}

TEST(WholeProgramFirstStartTest, WithoutACardTheNoticesWaitForReturnAndTheNoCardSettingsAreWritten) {
  WholeProgram program;
  program.removeFile("klopf.ini");
  program.setEnvironment("BLASTER", "none");
  const double firstReturnMs = 2000, secondReturnMs = 4000, quitMs = 6000;
  bool writtenBeforeSecondReturn = true, writtenBeforeDesktopLooked = false;
  program.at(secondReturnMs - 10, [&] { writtenBeforeSecondReturn = std::filesystem::exists(program.file("klopf.ini")); });
  program.at(quitMs - 10, [&] { writtenBeforeDesktopLooked = std::filesystem::exists(program.file("klopf.ini")); });
  program.type({{firstReturnMs, kKeyEnter}, {secondReturnMs, kKeyEnter}, {quitMs, kKeyAltX}, {quitMs + 1000, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);

  const TextScreen& start = program.screenAt(firstReturnMs - 10);
  const std::string rule(65, '=');
  EXPECT_EQ(start.text(0, 0, 65), rule) << start.dump();
  EXPECT_EQ(start.text(1, 0, 65), noticeLine("Das Programm versucht die Werte Ihrer Soundkarte zu ermitteln"));
  EXPECT_EQ(start.text(2, 0, 65), noticeLine("Sollte das Programm dabei abstürzen, kopieren Sie bitte"_cp437));
  EXPECT_EQ(start.text(5, 0, 65), noticeLine("Return drücken"_cp437));
  const TextScreen& noCard = program.screenAt(secondReturnMs - 10);
  EXPECT_TRUE(noCard.shows(noticeLine("Es konnte keine soundblasterkompatible Karte gefunden werden.")))
      << noCard.dump();
  EXPECT_TRUE(noCard.shows(noticeLine("D.h. die Voc-Ausgabe ist nicht möglich !"_cp437)));
  EXPECT_FALSE(writtenBeforeSecondReturn);
  EXPECT_TRUE(writtenBeforeDesktopLooked);

  // The file of a machine without a card is the one that comes with the program.
  EXPECT_EQ(ReadWholeFile(program.file("klopf.ini")), DosLines({"[SBSlot]", "SpeakerVocDelay=200", "Sound=FM",
                                                                "DMA=0X0001", "Port=0X0220", "IRQ=0X0007",
                                                                "Midi+Voc-OK=N", "[Files]", "Config=config.tkt",
                                                                "[Midi]", "M_SNARE=38", "M_BD=35", "M_HH=42",
                                                                "PROGRAMM_NR=0"}));
  EXPECT_EQ(ReadWholeFile(program.file("klopf.ini")), ReadWholeFile(program.file("klopf.sic")));
  const TextScreen& desktop = program.screenAt(quitMs - 10);
  EXPECT_EQ(desktop.text(22, 2, 8), "Takt 014") << desktop.dump();
  EXPECT_EQ(desktop.text(22, 65, 2), "FM");
}

}  // namespace
