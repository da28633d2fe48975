// The installation check: the checksum, the full test of one file with its outcomes, lines and
// waits for Return, and the whole check over a program directory.

#include <map>
#include <string>
#include <vector>

#include "app/check_file_integrity.h"
#include "app/check_installation.h"
#include "app/file_checksum.h"
#include "dos/bios_video.h"
#include "text/cp437.h"
#include "pc/keyboard.h"
#include "program_test_support.h"

namespace {

using program_test::ScratchDir;
using program_test::TracedMachine;
using program_test::WriteWholeFile;

// The BIOS form of a key: scan code 1C in the high byte, the character 0D in the low byte.
constexpr std::uint16_t kKeyEnter = 0x1C0D;

// Gives the text screen as plain lines, top to bottom. Trailing blanks and empty rows are dropped,
// so a comparison checks the texts and their order but not the row or the colour they stand in.
std::vector<std::string> screenLines() {
  std::vector<std::string> lines;
  const std::uint8_t* screen = dos::TextVideoMemory();
  for (int row = 0; row < dos::kTextRows; ++row) {
    std::string text(reinterpret_cast<const char*>(screen + row * dos::kTextColumns * 2), dos::kTextColumns * 2);
    std::string line;
    // A screen cell is two bytes, the character and then its attribute, so every second byte is
    // skipped.
    for (std::size_t i = 0; i < text.size(); i += 2) line += text[i];
    // In a row of blanks the search gives npos, and npos + 1 wraps to 0: the whole line is erased
    // and then left out.
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Each byte is XORed with its number in the block, counted from 1; an even result is added, an odd
// one subtracted. "Takt" gives 85, 99, 104 and 112, so -85 - 99 + 104 + 112 = 32. A zero byte
// gives its own number, and each pair such as -1 + 2 adds 1. One byte past the block counts as
// number 1 again, hence 2048 - 1 = 2047.
TEST(FileChecksumTest, EachByteCountsWithItsNumberInItsBlock) {
  const std::string block(kChecksumBlockLength, 'q');
  struct Case {
    std::string bytes;
    std::int32_t sum;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 288},
      {"Takt", 32},
      {std::string(kChecksumBlockLength, '\0'), 2048},  // -1 +2 -3 +4 ...
      {std::string(kChecksumBlockLength + 1, '\0'), 2047},
      {"ab", 96 + 96},    // 'a' ^ 1 and 'b' ^ 2 are even
      {"ba", -99 - 99},   // 'b' ^ 1 and 'a' ^ 2 are odd: swapped bytes count otherwise
  };
  for (const Case& c : cases) EXPECT_EQ(FileChecksum(c.bytes), c.sum) << c.bytes.size() << " bytes";
  // The numbering starts again with each block, so equal blocks add equal sums.
  EXPECT_EQ(FileChecksum(block + block), 2 * FileChecksum(block));
}

// A virtual-time PC whose keyboard gets Return at the given times; the screen is sampled just
// before each of them.
class InstallationCheckTest : public testing::Test {
 protected:
  // Must be called before the code that waits, since that code does not return until its key
  // comes. The times are milliseconds of the machine's virtual clock, not delays from the call.
  void returnAt(std::vector<double> times) {
    pc::Machine& machine = devices::TheMachine();
    auto guard = machine.lock();
    for (double ms : times) {
      const auto at = static_cast<pc::EmuTime>(ms * pc::kNanosPerMs);
      // The sample is taken one millisecond before the key, while the code under test still waits.
      machine.scheduler().schedule(at - pc::kNanosPerMs, [this](pc::EmuTime) { beforeReturn.push_back(screenLines()); });
      machine.scheduler().schedule(at, [&machine](pc::EmuTime t) {
        // The interrupt is requested only if the keyboard took the key.
        if (machine.find<pc::Keyboard>()->push(kKeyEnter)) machine.requestInterrupt(pc::Keyboard::kInterruptLine, t);
      });
    }
  }
  std::string file(const std::string& name) const { return dir.file(name); }

  TracedMachine machine;
  ScratchDir dir;
  // One entry for each Return, in order of time.
  std::vector<std::vector<std::string>> beforeReturn;
};

// Size and checksum passed to the check are those of the shipped contents in all rows; only the
// file on disk changes.
TEST_F(InstallationCheckTest, OutcomesLinesAndWaitsOfTheFullTest) {
  const std::string shipped = "Hilfe zum Editor\r\n";
  const std::int32_t size = static_cast<std::int32_t>(shipped.size()), sum = FileChecksum(shipped);
  std::string sameSize = shipped;
  // The length stays, so only the checksum can tell: the first byte counts -105 ('h' ^ 1) instead
  // of -73 ('H' ^ 1).
  sameSize[0] = 'h';
  const std::string changed(" hat sich geändert !"_cp437);
  const std::string name = file("EDIT.HLP");
  // The added byte is number 19 and counts -107, so the checksum differs as well; the expected
  // outcome shows that the size decides first.
  const std::string longer = shipped + "x";
  const std::string contents[] = {shipped, sameSize, longer};
  struct Row {
    const char* what;
    const std::string* contents;  // nullptr: no such file
    int outcome;
    std::vector<std::string> lines;
    bool waits;
  };
  const Row rows[] = {
      {"as shipped", &contents[0], file_integrity::kIntact, {}, false},
      {"missing", nullptr, file_integrity::kUnreadable, {"Datei " + name + " nicht vorhanden !"}, false},
      {"one byte changed", &contents[1], file_integrity::kChecksumDiffers,
       {"Datei " + name + changed, "KLOPF neu installieren !"}, true},
      {"longer and different", &contents[2], file_integrity::kSizeDiffers,
       {std::string("Dateigröße von "_cp437) + name + changed, "KLOPF neu installieren !"}, true},
  };
  // The virtual clock runs on from row to row, so each waiting row needs a later Return: 1000 for
  // the first, 2000 for the second.
  double returnMs = 1000;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    dos::ClearScreen();
    beforeReturn.clear();
    // Without this the file of the row before would still be there for the row that expects none.
    std::remove(name.c_str());
    if (row.contents != nullptr) WriteWholeFile(name, *row.contents);
    if (row.waits) returnAt({returnMs});
    EXPECT_EQ(CheckFileIntegrity(name, size, sum), row.outcome);
    // The lines also stay on the screen after Return.
    EXPECT_EQ(screenLines(), row.lines);
    if (row.waits) {
      ASSERT_EQ(beforeReturn.size(), 1u);
      EXPECT_EQ(beforeReturn[0], row.lines) << "the lines stand before the wait";
      returnMs += 1000;
    }
  }
}

// A program directory with every file; EDIT.HLP changed in one byte, ALLGEM.HLP missing.
TEST_F(InstallationCheckTest, EveryCheckRunsInOrderAndAChangedFileWaitsBeforeTheNext) {
  // The transparent comparison lets sumOf look up a string_view without building a string.
  std::map<std::string, std::string, std::less<>> shipped;
  for (const char* name : {"klopf", "Bass.voc", "Snare.voc", "HiHat.voc", "LEER.VOC", "config.tkt", "ZUFALL.TKT",
                           "KLOPF.SIC"}) {
    // These files have no entry in the map of sums; their contents are arbitrary, as only their
    // presence counts here.
    WriteWholeFile(file(name), name);
  }
  for (const char* name : {"EDIT.HLP", "AUFN.HLP", "SONG.HLP", "START.HLP", "KLANG.HLP", "GRUESSE.HLP", "ALLGEM.HLP",
                           "OPTIONEN.HLP"}) {
    shipped[name] = std::string("Hilfe ") + name + "\r\n";
  }
  for (int n = 1; n <= 9; ++n) {
    shipped["LESSON" + std::to_string(n) + ".TKT"] = "014  15 " + std::to_string(n) + "\r\n";
    shipped["LESSON" + std::to_string(n) + ".LES"] = "Lektion " + std::to_string(n) + "\r\n";
  }
  for (const auto& [name, contents] : shipped) WriteWholeFile(file(name), contents);
  // Sums come from the map and not from the disk, so a file changed later is still measured
  // against its shipped contents. The name must be in the map, because the result of find is used
  // unchecked.
  const auto sumOf = [&shipped](std::string_view name) {
    const std::string& contents = shipped.find(name)->second;
    return ShippedFileSum{name, static_cast<std::int32_t>(contents.size()), FileChecksum(contents)};
  };
  const std::string dirName = dir.path().string() + "/";
  dos::ClearScreen();
  // No Return is scheduled yet: a complete directory has to pass without a wait and without a
  // line.
  EXPECT_TRUE(CheckInstallation(dirName, sumOf));
  EXPECT_TRUE(screenLines().empty());

  // A copy, so that the map keeps the shipped text.
  std::string edit = shipped["EDIT.HLP"];
  edit[1] = 'X';
  WriteWholeFile(file("EDIT.HLP"), edit);
  std::remove(file("ALLGEM.HLP").c_str());
  std::remove(file("klopf").c_str());
  std::remove(file("ZUFALL.TKT").c_str());
  // One Return is enough for four faulty files, as a missing file is reported without a wait.
  returnAt({1000});
  EXPECT_FALSE(CheckInstallation(dirName, sumOf));
  // The presence checks come first. A missing klopf gives the line about the directory, and
  // ZUFALL.TKT is named without its path, unlike the files of the full test.
  const std::vector<std::string> presence = {"KLOPF darf nur direkt aus dem Verzeichnis gestartet werden !",
                                             "Datei ZUFALL.TKT nicht vorhanden !"};
  const std::vector<std::string> editChanged = {"Datei " + dirName + "EDIT.HLP" + std::string(" hat sich geändert !"_cp437),
                                                "KLOPF neu installieren !"};
  std::vector<std::string> expected = presence;
  expected.insert(expected.end(), editChanged.begin(), editChanged.end());
  ASSERT_EQ(beforeReturn.size(), 1u);
  EXPECT_EQ(beforeReturn[0], expected) << "waiting for Return after EDIT.HLP, before ALLGEM.HLP";
  // This line was not in the sample before Return, which proves that the check went on only after
  // the key.
  expected.push_back("Datei " + dirName + "ALLGEM.HLP nicht vorhanden !");
  EXPECT_EQ(screenLines(), expected);
}

}  // namespace
