// The content generator: bar tables and texts become the program's DOS files, every fault in a
// source is refused with its line, and the shipped files come out the same on every run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bar_table.h"
#include "content_error.h"
#include "content_source.h"
#include "dos_text.h"

namespace {

namespace fs = std::filesystem;
using contentgen::ContentError;

// A file that cannot be opened gives an empty string, so a missing counterpart shows up as a
// difference in the comparison.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The second bar lists its rows in another order than the first, yet both come out as snare, bass,
// hihat. Comments, blank lines and the count row leave no trace.
TEST(ContentgenTest, ATableGivesTheBarFileLinesTheProgramReads) {
  const std::string table =
      "# the program's default bar\n"
      "bar 014 16\n"
      "count  1  e  +  a  2  e  +  a  3  e  +  a  4  e  +  a\n"
      "snare 70  . 90 10 70 10 90 10 10 10 90 10 70 10 90 10\n"
      "bass  95  . 15 10 95  5 10 10 95 10 15 10 95 10 10 50\n"
      "hihat  X  X  X  X  X  X  X  X  X  X  X  X  X  X  X  X\n"
      "\n"
      "bar 7 2\n"
      "hihat X .\n"
      "bass 99 0\n"
      "snare . 5\n";
  // The number after the bar's name is one less than its steps: 15 for 16, 1 for 2. Drum levels
  // take two digits per step, so `. 5` becomes 0005, and a hihat step is an X or a blank followed
  // by a space. Rows start in column 9.
  EXPECT_EQ(contentgen::ConvertSource("content/bars/CONFIG.TKT.bars", table),
            "014  15 70009010701090101010901070109010\r\n"
            "        95001510950510109510151095101050\r\n"
            "        X X X X X X X X X X X X X X X X \r\n"
            "7     1 0005\r\n"
            "        9900\r\n"
            "        X   \r\n");
}

TEST(ContentgenTest, ATextBecomesCodePage437WithDosLineEnds) {
  // Spaces at a line's end are dropped and blank lines kept. The expected string is split after
  // \xE1 because the following e would otherwise be read as another hex digit.
  EXPECT_EQ(contentgen::ConvertSource("help/GRUESSE.HLP.txt", "Grüße aus Köln   \nÄ\r\n\n"), "Gr\x81\xE1" "e aus K\x94ln\r\n\x8E\r\n\r\n");
  // The directory and the last extension go, which leaves the DOS name.
  EXPECT_EQ(contentgen::ShippedName("content/help/GRUESSE.HLP.txt"), "GRUESSE.HLP");
  EXPECT_EQ(contentgen::ShippedName("LESSON1.TKT.bars"), "LESSON1.TKT");
}

struct FaultCase {
  const char* source;
  // `line` counts from 1; 0 stands for a fault of the source as a whole, such as an empty table or
  // a name ending in neither .bars nor .txt.
  std::string text;
  int line;
};

const std::string kGoodRows = "snare 99 .\nbass . 99\nhihat X .\n";

// A missing row is reported at the line of its bar, a repeated bar or row at the repetition.
// Levels end at 99, a hihat X must be a capital, and text lines may not hold tabs or the arrow and
// euro signs.
const FaultCase kFaults[] = {
    {"A.TKT.bars", "", 0},
    {"A.TKT.bars", "snare 99\n", 1},
    {"A.TKT.bars", "bar 001\n", 1},
    {"A.TKT.bars", "bar neu 2\n" + kGoodRows, 1},
    {"A.TKT.bars", "bar 0001 2\n" + kGoodRows, 1},
    {"A.TKT.bars", "bar 001 0\n", 1},
    {"A.TKT.bars", "bar 001 124\n", 1},
    {"A.TKT.bars", "bar 001 2\n" + kGoodRows + "bar 001 2\n" + kGoodRows, 5},
    {"A.TKT.bars", "bar 001 2\nsnare 99 . .\nbass . 99\nhihat X .\n", 2},
    {"A.TKT.bars", "bar 001 2\nsnare 99 .\nbass . 100\nhihat X .\n", 3},
    {"A.TKT.bars", "bar 001 2\nsnare 99 .\nbass . -1\nhihat X .\n", 3},
    {"A.TKT.bars", "bar 001 2\nsnare 99 .\nbass . 99\nhihat x .\n", 4},
    {"A.TKT.bars", "bar 001 2\nsnare 99 .\nbass . 99\n", 1},
    {"A.TKT.bars", "bar 001 2\n" + kGoodRows + "bass 1 1\n", 5},
    {"A.TKT.bars", "bar 001 2\n" + kGoodRows + "toms 1 1\n", 5},
    {"A.HLP.txt", "fine\n" + std::string(77, 'x') + "\n", 2},
    {"A.HLP.txt", "a\ttab\n", 1},
    {"A.HLP.txt", "fine\n\xE2\x86\x92 an arrow\n", 2},
    {"A.HLP.txt", "fine\nfine\n5 \xE2\x82\xAC\n", 3},
    {"A.HLP", "text\n", 0},
};

TEST(ContentgenTest, FaultsAreRefusedWithTheirLine) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.text);
    try {
      contentgen::ConvertSource(c.source, c.text);
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      // Caught by hand because the line number matters too; an exception of another type leaves
      // the loop and fails the test.
      EXPECT_EQ(e.line(), c.line) << e.what();
    }
  }
  // Counterpart of the 77-column case: 76 characters pass, and the five trailing spaces do not
  // count towards the width.
  EXPECT_NO_THROW(contentgen::DosTextFromUtf8(std::string(76, 'x') + std::string(5, ' ')));
}

TEST(ContentgenTest, TheShippedFilesComeOutTheSameOnEveryRun) {
  std::string sources;
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(KLOPF_CONTENT_DIR)) {
    const std::string kind = entry.path().extension().string();
    // CMakeLists.txt shares the extension of the texts but is no content.
    if (kind != ".bars" && (kind != ".txt" || entry.path().filename() == "CMakeLists.txt")) continue;
    sources += " '" + entry.path().string() + "'";
    ++count;
  }
  ASSERT_GE(count, 8 + 9 + 9 + 1);
  const fs::path dir = fs::temp_directory_path() / ("klopf_contentgen_" + std::to_string(::getpid()));
  // Both runs get the same sources in the same order but separate directories, so the second
  // cannot pass on leftovers of the first.
  for (const char* run : {"first", "second"}) {
    fs::create_directories(dir / run);
    const std::string command = std::string(CONTENTGEN_BINARY) + " '" + (dir / run).string() + "'" + sources;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(dir / "first")) {
    const std::string name = entry.path().filename().string();
    const std::string made = Slurp(entry.path());
    EXPECT_EQ(made, Slurp(dir / "second" / name)) << name;
    // Also fails when a source was changed without renewing the shipped file.
    EXPECT_EQ(made, Slurp(fs::path(KLOPF_PROGRAM_DIR) / name)) << name << " as shipped";
    ++compared;
  }
  // Two sources that end up under one name would overwrite each other and make this count fall
  // short.
  EXPECT_EQ(compared, count);
  fs::remove_all(dir);
}

}  // namespace
