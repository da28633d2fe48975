// The bar file: reading bars with their faults, storing and deleting through a temporary copy
// that replaces the file atomically, and the index of bar numbers.

#include "bars/bar_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "program_test_support.h"

namespace {

using program_test::DosLines;
using program_test::MessageLog;
using program_test::ReadWholeFile;
using program_test::ScratchDir;
using program_test::WriteWholeFile;

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

std::vector<std::string> IndexEntries() {
  std::vector<std::string> entries;
  if (BarIndex) BarIndex->forEach([&](std::string& number) { entries.push_back(number); });
  return entries;
}

const std::string kBar145 = "145   3 99000000";
const std::string kBar14 = "14    1 1020";
const std::string kLine2Of2 = "        3040";
const std::string kLine3Of2 = "        X   ";

class BarFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BarDefinition = BarRecord{};
    BarFileName = dir.file("TAKTE.TKT");
  }
  void TearDown() override { BeforeBarFileReplaced = nullptr; }

  void writeBars(const std::vector<std::string>& lines) { WriteWholeFile(BarFileName, DosLines(lines)); }
  std::string fileText() const { return ReadWholeFile(BarFileName); }

  ScratchDir dir;
};

struct ReadCase {
  const char* name;
  std::vector<std::string> file;  // empty: no file at all
  bool fileExists;
  std::string number;
  std::string expectedNumber;
  int expectedLastStep;
  std::vector<std::string> expectedMessages;  // each the beginning of one message, in order
  int probeStep;
  int snare, bass;
  char hiHat;
};

const ReadCase kReadCases[] = {
    {"a shorter number is not found in a longer one", {kBar145, "        99000000", "        X X X X ", kBar14, kLine2Of2, kLine3Of2},
     true, "14", "14", 1, {}, 1, 20, 40, ' '},
    {"an empty number in an empty file gives the default bar", {}, true, "", "014", 15,
     {"Takt  nicht in dieser Taktdatei, (Falsche"}, 0, 70, 95, 'X'},
    {"a missing file gives the default bar", {}, false, "014", "014", 15, {"Takt 014 nicht in dieser Taktdatei,"}, 15, 10, 50, 'X'},
    {"an empty number loads the first bar", {kBar14, kLine2Of2, kLine3Of2}, true, "", "14", 1, {}, 0, 10, 30, 'X'},
    {"a number that is not three digits is found", {"neu   0 42", "        17", "        X "}, true, "neu", "neu", 0, {}, 0, 42, 17, 'X'},
    {"a step field of two blanks and 7 gives 8 steps", {"001   7 0102030405060708", "        1112131415161718", "        X X X X X X X X "},
     true, "001", "001", 7, {}, 7, 8, 18, 'X'},
    {"a step field above 127 gives 16 steps", {"001 200 " + Repeat("01", 16), "        " + Repeat("02", 16),
     "        " + Repeat("X ", 16)}, true, "001", "001", 15, {"Fehler 1 in Taktdatei"}, 15, 1, 2, 'X'},
    {"a negative step field gives 16 steps", {"001  -1 " + Repeat("01", 16), "        " + Repeat("02", 16),
     "        " + Repeat("X ", 16)}, true, "001", "001", 15, {"Fehler 1 in Taktdatei"}, 0, 1, 2, 'X'},
    {"a blank before the digit reads", {"001   0  7", "        09", "        X "}, true, "001", "001", 0, {}, 0, 7, 9, 'X'},
    {"a blank after the digit is a snare fault", {"001   1 7 20", "        0910", "          X "}, true, "001", "001", 1,
     {"Fehler 2 in Taktdatei"}, 0, 50, 9, ' '},
    {"a bass fault is told per bad step", {"001   1 1020", "        x y ", "        X X "}, true, "001", "001", 1,
     {"Fehler 3 in Taktdatei", "Fehler 3 in Taktdatei"}, 1, 20, 50, 'X'},
    {"a line 3 without its last blank loses the last hi-hat", {"001   1 1020", "        3040", "        X X"}, true, "001", "001",
     1, {}, 1, 20, 40, ' '},
    {"a line 2 that is too short is a fault per missing step", {"001   2 102030", "        40", "        X X X "}, true, "001",
     "001", 2, {"Fehler 3 in Taktdatei", "Fehler 3 in Taktdatei"}, 2, 30, 50, 'X'},
};

TEST_F(BarFileTest, ReadBarCases) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(BarFileName);
    if (c.fileExists) writeBars(c.file);
    MessageLog log;
    std::string number = c.number;
    ReadBar(number);
    EXPECT_EQ(number, c.expectedNumber);
    EXPECT_EQ(BarDefinition.LastStep, c.expectedLastStep);
    ASSERT_EQ(log.texts.size(), c.expectedMessages.size());
    for (std::size_t i = 0; i < log.texts.size(); ++i) EXPECT_EQ(log.texts[i].rfind(c.expectedMessages[i], 0), 0u) << log.texts[i];
    const auto step = static_cast<std::size_t>(c.probeStep);
    EXPECT_EQ(BarDefinition.SnareProbability[step], c.snare);
    EXPECT_EQ(BarDefinition.BassProbability[step], c.bass);
    EXPECT_EQ(BarDefinition.HiHatMarks[step], c.hiHat);
  }
}

TEST_F(BarFileTest, StepsBeyondAShortBarHold50AndKeepTheirHiHatMarks) {
  BarDefinition.HiHatMarks.fill('X');
  writeBars({"008   7 0000000000000000", "        0000000000000000", "                        "});
  std::string number = "008";
  ReadBar(number);
  EXPECT_EQ(BarDefinition.HiHatMarks[7], ' ');
  for (std::size_t i = 8; i < kMaxSteps; ++i) {
    EXPECT_EQ(BarDefinition.SnareProbability[i], 50);
    EXPECT_EQ(BarDefinition.BassProbability[i], 50);
    EXPECT_EQ(BarDefinition.HiHatMarks[i], 'X');
  }
}

TEST_F(BarFileTest, TheDefaultBarReadsAsWrittenInTheShippedFile) {
  BarFileName = std::string(KLOPF_DATA_DIR) + "/config.tkt";
  MessageLog log;
  std::string number = "014";
  ReadBar(number);
  EXPECT_TRUE(log.texts.empty());
  const BarRecord shipped = BarDefinition;
  BarFileName = dir.file("missing.tkt");
  ReadBar(number);  // the built-in default
  EXPECT_EQ(shipped.SnareProbability, BarDefinition.SnareProbability);
  EXPECT_EQ(shipped.BassProbability, BarDefinition.BassProbability);
  EXPECT_EQ(shipped.LastStep, 15);
}

TEST_F(BarFileTest, SavingWritesTwoDigitsAndReplacesEveryBarOfTheNumberInPlace) {
  writeBars({"002   0 11", "        22", "          ", "014   0 33", "        44", "        X ", "014   0 55", "        66",
             "        X "});
  BarDefinition.BarNumber = "014";
  BarDefinition.LastStep = 1;
  BarDefinition.SnareProbability[0] = 5;
  BarDefinition.SnareProbability[1] = 99;
  BarDefinition.BassProbability[0] = 0;
  BarDefinition.BassProbability[1] = 10;
  BarDefinition.HiHatMarks[0] = 'X';
  BarDefinition.HiHatMarks[1] = ' ';
  MessageLog log;
  SaveCurrentBar();
  EXPECT_TRUE(log.texts.empty());
  const std::vector<std::string> bar = {"014   1 0599", "        0010", "        X   "};
  EXPECT_EQ(fileText(), DosLines({"002   0 11", "        22", "          ", bar[0], bar[1], bar[2], bar[0], bar[1], bar[2]}));
  EXPECT_FALSE(std::filesystem::exists(dir.file("~taktdat.tmp")));
}

TEST_F(BarFileTest, ANewBarIsAppendedAlsoAfterALastLineWithoutLineEnd) {
  WriteWholeFile(BarFileName, "002   0 11\r\n        22\r\n        X ");
  BarDefinition.BarNumber = "003";
  BarDefinition.LastStep = 0;
  SaveCurrentBar();
  EXPECT_EQ(fileText(), DosLines({"002   0 11", "        22", "        X ", "003   0 00", "        00", "          "}));
}

TEST_F(BarFileTest, SavingTheRolledPatternWrites99WhereTheRowsHoldHits) {
  writeBars({});
  BarDefinition.BarNumber = "777";
  BarDefinition.LastStep = 2;
  BarDefinition.HiHatMarks = {'X', ' ', 'X'};
  DrumRow snare{}, bass{};
  snare = {' ', 'S', ' '};
  bass = {'B', ' ', ' '};
  SaveRolledPattern(snare, bass);
  EXPECT_EQ(fileText(), DosLines({"777   2 009900", "        990000", "        X   X "}));
}

TEST_F(BarFileTest, BarsOfAllStepsAreWrittenAndReadInFull) {
  writeBars({});
  BarDefinition.BarNumber = "128";
  BarDefinition.LastStep = kMaxSteps - 1;
  for (std::size_t i = 0; i < kMaxSteps; ++i) {
    BarDefinition.SnareProbability[i] = static_cast<std::uint8_t>(i % 100);
    BarDefinition.BassProbability[i] = static_cast<std::uint8_t>(99 - i % 100);
    BarDefinition.HiHatMarks[i] = i % 3 == 0 ? 'X' : ' ';
  }
  const BarRecord saved = BarDefinition;
  SaveCurrentBar();
  BarDefinition = BarRecord{};
  MessageLog log;
  std::string number = "128";
  ReadBar(number);
  EXPECT_TRUE(log.texts.empty());
  EXPECT_EQ(BarDefinition.LastStep, kMaxSteps - 1);
  EXPECT_EQ(BarDefinition.SnareProbability, saved.SnareProbability);
  EXPECT_EQ(BarDefinition.BassProbability, saved.BassProbability);
  EXPECT_EQ(BarDefinition.HiHatMarks, saved.HiHatMarks);
}

TEST_F(BarFileTest, ABlankNumberIsNotStored) {
  writeBars({"014   0 11", "        22", "        X "});
  const std::string before = fileText();
  BarDefinition.BarNumber = "   ";
  MessageLog log;
  SaveCurrentBar();
  EXPECT_EQ(fileText(), before);
  EXPECT_EQ(log.texts, std::vector<std::string>{"Fehler beim Schreiben in Taktdatei"});
}

TEST_F(BarFileTest, AFailedCopyLeavesTheBarFileUnchanged) {
  writeBars({"014   0 11", "        22", "        X "});
  const std::string before = fileText();
  std::filesystem::create_directory(dir.file("~taktdat.tmp"));  // the copy cannot be created
  BarDefinition.BarNumber = "014";
  MessageLog log;
  SaveCurrentBar();
  EXPECT_EQ(fileText(), before);
  EXPECT_EQ(log.texts, std::vector<std::string>{"Fehler beim Schreiben in Taktdatei"});
}

// The process dies after the copy is complete and before it takes the bar file's place.
TEST_F(BarFileTest, ACrashBeforeTheReplacementLeavesTheOldBarFileIntact) {
  writeBars({"014   0 11", "        22", "        X ", "015   0 33", "        44", "          "});
  const std::string before = fileText();
  const std::string otherDirectory = std::filesystem::current_path();
  ASSERT_NE(otherDirectory, dir.path().string());
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    BeforeBarFileReplaced = [] { _exit(0); };
    BarDefinition.BarNumber = "014";
    BarDefinition.LastStep = 0;
    BarDefinition.SnareProbability[0] = 77;
    SaveCurrentBar();
    _exit(1);  // the hook was not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fileText(), before);
  // The complete copy lies beside the bar file, not in the current directory.
  EXPECT_EQ(ReadWholeFile(dir.file("~taktdat.tmp")),
            DosLines({"014   0 77", "        00", "          ", "015   0 33", "        44", "          "}));
}

TEST_F(BarFileTest, DeletingTheOnlyBarLeavesAnEmptyFileThatReadsAsTheDefault) {
  writeBars({"014   0 11", "        22", "        X "});
  MessageLog log;
  EXPECT_TRUE(DeleteBar("014"));
  EXPECT_EQ(log.questions, std::vector<std::string>{"Willst du den Takt 014 wirklich l\x94schen ?"});
  EXPECT_EQ(fileText(), "");
  std::string number;
  ReadBar(number);
  EXPECT_EQ(number, "014");
  EXPECT_EQ(BarDefinition.LastStep, 15);
  EXPECT_EQ(log.texts.size(), 1u);
}

TEST_F(BarFileTest, DeletingDropsEveryBarOfTheNumber) {
  writeBars({"014   0 11", "        22", "        X ", "002   0 33", "        44", "          ", "014   0 55", "        66",
             "          "});
  MessageLog log;
  EXPECT_TRUE(DeleteBar("014"));
  EXPECT_EQ(fileText(), DosLines({"002   0 33", "        44", "          "}));
}

TEST_F(BarFileTest, DeleteRefusedOrMissingChangesNothing) {
  writeBars({"014   0 11", "        22", "        X "});
  const std::string before = fileText();
  {
    MessageLog no(false);
    EXPECT_FALSE(DeleteBar("014"));
    EXPECT_TRUE(no.texts.empty());
  }
  MessageLog log;
  EXPECT_FALSE(DeleteBar("99"));
  EXPECT_EQ(log.texts, std::vector<std::string>{"Takt 99   nicht in dieser Taktdatei, oder Fehler beim Einlesen !\n"});
  EXPECT_EQ(fileText(), before);
}

TEST_F(BarFileTest, TheIndexListsNumbersThatBeginWithADigitSortedAndOnce) {
  writeBars({"014   0 11", "        22", "        X ", "002   0 11", "        22", "          ", "neu   0 11", "        22",
             "          ", "5     0 11", "        22", "          ", "014   0 11", "        22", "          "});
  BuildBarIndex();
  EXPECT_EQ(IndexEntries(), (std::vector<std::string>{"002", "014", "5 "}));
}

TEST_F(BarFileTest, TheIndexOfAMissingFileIsEmptyAndTold) {
  MessageLog log;
  BuildBarIndex();
  ASSERT_NE(BarIndex, nullptr);
  EXPECT_EQ(BarIndex->count(), 0);
  EXPECT_EQ(log.texts, std::vector<std::string>{"Finde Datei nicht \"" + BarFileName + "\""});
}

TEST_F(BarFileTest, TheShippedBarFileHoldsRealBars) {
  BarFileName = std::string(KLOPF_DATA_DIR) + "/config.tkt";
  MessageLog log;
  BuildBarIndex();
  EXPECT_GE(BarIndex->count(), 13);
  for (std::string number : IndexEntries()) {
    ReadBar(number);
    EXPECT_GT(BarDefinition.LastStep, 0) << number;
  }
  EXPECT_TRUE(log.texts.empty());
}

}  // namespace
