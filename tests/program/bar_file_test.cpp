// The bar file: reading bars with their faults, storing and deleting through a temporary copy
// that replaces the file atomically, what every change leaves on the disk when a step fails,
// and the index of bar numbers.

#include "bars/bar_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include "dos/file_replacement.h"

#include "program_test_support.h"

namespace {

using program_test::DosLines;
using program_test::MessageLog;
using program_test::ReadWholeFile;
using program_test::ScratchDir;
using program_test::WriteWholeFile;

// Builds the long fields of the read cases: 16 copies of "01" make the 32 digits of a sixteen-step
// line.
std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Lists the index in the order forEach visits it, so comparing the result with a vector checks the
// order as well as the content. An index that was never built gives an empty list.
std::vector<std::string> IndexEntries() {
  std::vector<std::string> entries;
  if (BarIndex) BarIndex->forEach([&](std::string& number) { entries.push_back(number); });
  return entries;
}

// A bar takes three lines. In the first, columns 0 to 2 hold the number, 4 to 6 the last step and
// two digits per step follow from column 8; the other two lines begin with eight blanks. This
// number begins with "14", so a search for "14" has to compare the whole field to pass it by.
const std::string kBar145 = "145   3 99000000";
const std::string kBar14 = "14    1 1020";
const std::string kLine2Of2 = "        3040";
const std::string kLine3Of2 = "        X   ";

// Gives each test a directory of its own and resets the program's globals, through which the bar
// functions take their record and file name.
class BarFileTest : public ::testing::Test {
 protected:
  // BarFileName gets a path at which nothing exists yet; a test that needs a file writes it
  // itself, and one that doesn't sees a missing file.
  void SetUp() override {
    BarDefinition = BarRecord{};
    BarFileName = dir.file("TAKTE.TKT");
  }
  // The fault hook is global. Clearing it here keeps a test that ended early from making the saves
  // of later tests fail.
  void TearDown() override { dos::SetReplacementFault(nullptr); }

  void writeBars(const std::vector<std::string>& lines) { WriteWholeFile(BarFileName, DosLines(lines)); }
  std::string fileText() const { return ReadWholeFile(BarFileName); }

  ScratchDir dir;
};

// One file content and what ReadBar makes of it: the number handed back, the last step, the
// messages, and the three values of a single step.
struct ReadCase {
  const char* name;
  std::vector<std::string> file;  // empty: no file at all
  // Alone decides whether a file is written; with true and no lines the case reads an empty file,
  // with false a missing one.
  bool fileExists;
  std::string number;
  std::string expectedNumber;
  int expectedLastStep;
  std::vector<std::string> expectedMessages;  // each the beginning of one message, in order
  // Counted from 0 and within the bar in each row, because marks beyond a bar's last step are not
  // set by the read.
  int probeStep;
  int snare, bass;
  char hiHat;
};

// A field that cannot be read becomes 50 and adds one message, "Fehler 2" for the snare line and
// "Fehler 3" for the bass line. For example "-1+5$1-9" gives 50, 5, 1, 50 and two messages, and
// "$F99-0 +" gives 15, 99, 0, 50 and one. A bad last step gives "Fehler 1" and 16 steps, while "
// 7" is a good field and "7 " is not.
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
    {"probabilities outside 0..99 are faults, signed ones inside are read", {"001   3 -1+5$1-9", "        $F99-0 +", "        X X X X "},
     true, "001", "001", 3, {"Fehler 2 in Taktdatei", "Fehler 2 in Taktdatei", "Fehler 3 in Taktdatei"}, 0, 50, 15, 'X'},
    {"a line 2 that is too short is a fault per missing step", {"001   2 102030", "        40", "        X X X "}, true, "001",
     "001", 2, {"Fehler 3 in Taktdatei", "Fehler 3 in Taktdatei"}, 2, 30, 50, 'X'},
};

TEST_F(BarFileTest, ReadBarCases) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    // The file of the case before would otherwise still be there for the case that needs it
    // missing.
    std::filesystem::remove(BarFileName);
    if (c.fileExists) writeBars(c.file);
    MessageLog log;
    // ReadBar writes the number it settled on back into its argument, "014" for the default bar,
    // so it gets a copy and the table stays constant.
    std::string number = c.number;
    ReadBar(number);
    EXPECT_EQ(number, c.expectedNumber);
    EXPECT_EQ(BarDefinition.LastStep, c.expectedLastStep);
    // An assertion, because the loop below indexes both lists by the same counter.
    ASSERT_EQ(log.texts.size(), c.expectedMessages.size());
    // rfind with position 0 returns 0 just when the message begins with the expected text, so the
    // rest of a message may vary.
    for (std::size_t i = 0; i < log.texts.size(); ++i) EXPECT_EQ(log.texts[i].rfind(c.expectedMessages[i], 0), 0u) << log.texts[i];
    const auto step = static_cast<std::size_t>(c.probeStep);
    EXPECT_EQ(BarDefinition.SnareProbability[step], c.snare);
    EXPECT_EQ(BarDefinition.BassProbability[step], c.bass);
    EXPECT_EQ(BarDefinition.HiHatMarks[step], c.hiHat);
  }
}

TEST_F(BarFileTest, StepsBeyondAShortBarHold50AndKeepTheirHiHatMarks) {
  // Marks set in advance tell a step the read left alone ('X') from one it filled (' '). The zeros
  // in the file likewise keep the 50 below from being a value that was read.
  BarDefinition.HiHatMarks.fill('X');
  writeBars({"008   7 0000000000000000", "        0000000000000000", "                        "});
  std::string number = "008";
  ReadBar(number);
  // Step 7 is the last one of the bar and takes its blank from the file; from step 8 on the old
  // mark must survive.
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
  // Shows that the bar came from the file. Had ReadBar fallen back to the default, it would have
  // told so, and the comparison below would set the default against itself.
  EXPECT_TRUE(log.texts.empty());
  // The second read fills the same global record, so the first result has to be copied out before
  // it.
  const BarRecord shipped = BarDefinition;
  BarFileName = dir.file("missing.tkt");
  ReadBar(number);  // the built-in default
  EXPECT_EQ(shipped.SnareProbability, BarDefinition.SnareProbability);
  EXPECT_EQ(shipped.BassProbability, BarDefinition.BassProbability);
  EXPECT_EQ(shipped.LastStep, 15);
}

TEST_F(BarFileTest, SavingWritesTwoDigitsAndReplacesEveryBarOfTheNumberInPlace) {
  // The number 014 stands in the file twice with different contents, and the save must write the
  // new bar in both places without moving 002.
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
  // Snare 5 and 99 become "0599", bass 0 and 10 become "0010": the leading zero keeps each step at
  // two columns. A mark is followed by a blank, so 'X' and ' ' become "X" and three blanks.
  const std::vector<std::string> bar = {"014   1 0599", "        0010", "        X   "};
  EXPECT_EQ(fileText(), DosLines({"002   0 11", "        22", "          ", bar[0], bar[1], bar[2], bar[0], bar[1], bar[2]}));
  EXPECT_FALSE(std::filesystem::exists(dir.file("~taktdat.tmp")));
}

TEST_F(BarFileTest, ANewBarIsAppendedAlsoAfterALastLineWithoutLineEnd) {
  // Without a line end added first, the new bar's number would run on in the line of the last
  // mark.
  WriteWholeFile(BarFileName, "002   0 11\r\n        22\r\n        X ");
  BarDefinition.BarNumber = "003";
  BarDefinition.LastStep = 0;
  SaveCurrentBar();
  EXPECT_EQ(fileText(), DosLines({"002   0 11", "        22", "        X ", "003   0 00", "        00", "          "}));
}

// A change rewrites only the bar it changes: a line longer than the readers take, lines ended
// in LF alone, a last line without line end and a Ctrl-Z with whatever follows it come through
// byte for byte; a new bar goes before the Ctrl-Z, on a line of its own.
TEST_F(BarFileTest, AChangeKeepsEveryByteOfTheOtherBarsAndAfterACtrlZ) {
  // The first ten characters are a proper first line; with the 300 digits it is 310 long, so
  // copying it through a line buffer would cut or split it.
  const std::string longLine = "002   0 11" + std::string(300, '7');  // beyond the 264 of a line
  // Mixes CR LF and bare LF, so a copy that wrote its own line ends would show.
  const std::string other = longLine + "\r\n        22\n        X \n";
  const std::string bar014 = "014   0 33\r\n        44\r\n          \r\n";
  // The Ctrl-Z is a literal of its own because a hex escape takes in all hex digits after it, and
  // "af" of "after" would join it. The second part holds a zero byte, so its length of 6 is given;
  // otherwise the string would end there.
  const std::string tail = std::string("\x1A") + "after the end\r\n" + std::string("\x1A\0tail", 6);
  const std::string stored = DosLines({"014   0 05", "        06", "        X "});
  const std::string added = DosLines({"003   0 05", "        06", "        X "});
  struct KeepCase {
    const char* name;
    std::string before;
    std::string number;  // saved, or deleted when `remove`
    bool remove;
    std::string after;
  };
  // In the deleting case the bar comes first in the file, so everything after it moves forward and
  // still must keep its bytes. The unended line gets a CR LF before the added bar, which is the
  // only byte change outside the bar itself.
  const std::vector<KeepCase> cases = {
      {"stored over", other + bar014 + tail, "014", false, other + stored + tail},
      {"appended", other + bar014 + tail, "003", false, other + bar014 + added + tail},
      {"appended after an unended line", other + "        X " + tail, "003", false,
       other + "        X \r\n" + added + tail},
      {"deleted", bar014 + other + tail, "014", true, other + tail},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(BarFileName, c.before);
    MessageLog log;
    if (c.remove) {
      // A MessageLog made without an argument answers the question whether to delete with yes; the
      // refusal is tested with one made from false.
      EXPECT_TRUE(DeleteBar(c.number));
    } else {
      BarDefinition.BarNumber = c.number;
      // The record is set up anew for step 0 only, which gives "05", "06" and "X " in the stored
      // and added bars.
      BarDefinition.LastStep = 0;
      BarDefinition.SnareProbability[0] = 5;
      BarDefinition.BassProbability[0] = 6;
      BarDefinition.HiHatMarks[0] = 'X';
      SaveCurrentBar();
    }
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(fileText(), c.after);
  }
}

TEST_F(BarFileTest, SavingTheRolledPatternWrites99WhereTheRowsHoldHits) {
  writeBars({});
  BarDefinition.BarNumber = "777";
  BarDefinition.LastStep = 2;
  // The marks come from the record, but the two probability lines come from the rows: a hit is
  // written as 99 and a blank as 00, so the pattern plays the same way at each later roll.
  BarDefinition.HiHatMarks = {'X', ' ', 'X'};
  DrumRow snare{}, bass{};
  snare = {' ', 'S', ' '};
  bass = {'B', ' ', ' '};
  SaveRolledPattern(snare, bass);
  // Snare " S " gives 00 99 00 and bass "B  " gives 99 00 00.
  EXPECT_EQ(fileText(), DosLines({"777   2 009900", "        990000", "        X   X "}));
}

TEST_F(BarFileTest, BarsOfAllStepsAreWrittenAndReadInFull) {
  writeBars({});
  BarDefinition.BarNumber = "128";
  BarDefinition.LastStep = kMaxSteps - 1;
  for (std::size_t i = 0; i < kMaxSteps; ++i) {
    // The remainder keeps the values within two digits. The bass runs the other way, 0 against 99
    // at the first step, so exchanged or shifted lines would be noticed.
    BarDefinition.SnareProbability[i] = static_cast<std::uint8_t>(i % 100);
    BarDefinition.BassProbability[i] = static_cast<std::uint8_t>(99 - i % 100);
    BarDefinition.HiHatMarks[i] = i % 3 == 0 ? 'X' : ' ';
  }
  const BarRecord saved = BarDefinition;
  SaveCurrentBar();
  // Clears the record so that the values compared below can come from nowhere but the file.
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
  // Blanks fill the number field without naming a bar. The save is refused with the message of a
  // failed write, and the file keeps its bytes.
  BarDefinition.BarNumber = "   ";
  MessageLog log;
  SaveCurrentBar();
  EXPECT_EQ(fileText(), before);
  EXPECT_EQ(log.texts, std::vector<std::string>{"Fehler beim Schreiben in Taktdatei"});
}

TEST_F(BarFileTest, AFailedCopyLeavesTheBarFileUnchanged) {
  writeBars({"014   0 11", "        22", "        X "});
  const std::string before = fileText();
  // A directory blocks the name even when the tests run as root, whom permission bits would not
  // stop.
  std::filesystem::create_directory(dir.file("~taktdat.tmp"));  // the copy cannot be created
  BarDefinition.BarNumber = "014";
  MessageLog log;
  SaveCurrentBar();
  EXPECT_EQ(fileText(), before);
  EXPECT_EQ(log.texts, std::vector<std::string>{"Fehler beim Schreiben in Taktdatei"});
}

// The process dies after the copy is complete and on the disk, before it takes the bar file's
// place; the next save still succeeds over the copy left behind.
TEST_F(BarFileTest, ACrashBeforeTheReplacementLeavesTheOldBarFileIntact) {
  writeBars({"014   0 11", "        22", "        X ", "015   0 33", "        44", "          "});
  const std::string before = fileText();
  const std::string otherDirectory = std::filesystem::current_path();
  // If the two directories were the same, finding the copy beside the bar file would not show
  // which of them the save had used.
  ASSERT_NE(otherDirectory, dir.path().string());
  // Empties the stdio buffers before the fork, so that the child has no copy of pending output
  // that could appear twice.
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Set in the child's memory only; the parent saves without a hook further down.
    dos::SetReplacementFault([](dos::ReplacementStep step) {
      // _exit ends the process on the spot, without destructors or exit handlers, so nothing
      // tidies up the finished copy, just as in a crash.
      if (step == dos::ReplacementStep::Rename) _exit(0);
      return dos::dos_error::kNone;
    });
    BarDefinition.BarNumber = "014";
    BarDefinition.LastStep = 0;
    BarDefinition.SnareProbability[0] = 77;
    SaveCurrentBar();
    _exit(1);  // the hook was not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Tells a normal exit from a death by signal; only then does the exit status mean anything.
  // Status 0 comes from the hook and 1 from a save that never got to the rename.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fileText(), before);
  // The complete copy lies beside the bar file, not in the current directory.
  EXPECT_EQ(ReadWholeFile(dir.file("~taktdat.tmp")),
            DosLines({"014   0 77", "        00", "          ", "015   0 33", "        44", "          "}));
  // The child's changes to the record stayed in the child. Here it is still as SetUp left it,
  // which is why 015 is stored with zeros.
  BarDefinition.BarNumber = "015";
  BarDefinition.LastStep = 0;
  MessageLog log;
  SaveCurrentBar();
  EXPECT_TRUE(log.texts.empty());
  // Bar 014 still has 11 and not the 77 of the abandoned copy: the new copy is made from the bar
  // file, and what lay under that name is discarded.
  EXPECT_EQ(fileText(), DosLines({"014   0 11", "        22", "        X ", "015   0 00", "        00", "          "}));
  EXPECT_FALSE(std::filesystem::exists(dir.file("~taktdat.tmp")));
}

TEST_F(BarFileTest, AFieldReadAsBadIsSavedAsTwoDigits) {
  writeBars({"001   1 -1+5", "        $1-9", "        X X "});
  MessageLog log;
  BarDefinition.BarNumber = "001";
  // The argument is the number inside the very record that the read fills.
  ReadBar(BarDefinition.BarNumber);
  SaveCurrentBar();
  EXPECT_EQ(log.texts.size(), 2u);  // the two bad fields, and no failed save
  // "-1" and "-9" were read as 50 and "+5" and "$1" as 5 and 1, so the save turns the snare into
  // "5005" and the bass into "0150".
  EXPECT_EQ(fileText(), DosLines({"001   1 5005", "        0150", "        X X "}));
}

// What a change of the bar file leaves on the disk when something is in its way: always the
// old file or the new one in full, the message the user sees, and never a temporary file.
enum class Change { SaveOver, SaveNew, Delete };

// One obstacle to a change and its outcome. The fields `changed` and `messages` are independent,
// since a failed directory flush leaves the new file in place and is still told.
struct ChangeCase {
  const char* name;
  Change change;
  // May be null when nothing stands in the way. It gets the path of the real file, also in the
  // case where the program is given a link.
  std::function<void(const ScratchDir&, const std::string& barFile)> prepare;  // after the bar file is written
  bool fullDisk;  // a file size limit of a third of the old file
  bool changed;  // the new version is in place (else the old one)
  std::vector<std::string> messages;
  // Runs before the search for leftover copies, so a case that put something under the copy's name
  // itself can take it away here.
  std::function<void(const ScratchDir&)> check;  // what else must hold afterwards
  std::string tail = {};  // after the bars of the old file, kept after those of the new one
};

// Six lines of ten characters and CR LF make 72 bytes.
const std::vector<std::string> kOldBars = {"014   0 11", "        22", "        X ", "015   0 33", "        44", "          "};

// The full text expected after each change: a save over replaces 014, a new bar 003 goes to the
// end and a delete drops 015. The 77 is the one value the test sets; the zeros and the blank mark
// come from an empty record.
std::vector<std::string> ChangedBars(Change change) {
  switch (change) {
    case Change::SaveOver: return {"014   0 77", "        00", "          ", "015   0 33", "        44", "          "};
    case Change::SaveNew: return {kOldBars[0], kOldBars[1], kOldBars[2], kOldBars[3], kOldBars[4], kOldBars[5], "003   0 77", "        00", "          "};
    case Change::Delete: return {kOldBars[0], kOldBars[1], kOldBars[2]};
  }
  return {};
}

// Every step of the replacement failing in turn (the directory flush comes after the rename).
std::function<void(const ScratchDir&, const std::string&)> FailingAt(dos::ReplacementStep failing, std::uint16_t code) {
  // Returns a function that sets the hook rather than setting it now, because the table is built
  // before any test runs. The arguments are captured by value, as they are gone by the time the
  // case runs.
  return [failing, code](const ScratchDir&, const std::string&) {
    dos::SetReplacementFault([failing, code](dos::ReplacementStep step) { return step == failing ? code : dos::dos_error::kNone; });
  };
}

// A file size limit smaller than the copy; the signal ignored, so the write fails instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // By default this signal ends the process. When it is ignored, a write beyond the limit
    // returns an error that the save can report.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard one stays, so the old value can be restored without
    // special rights.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the limit before the signal handler, so at no moment is the small limit in force with
  // the default action.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

mode_t ModeOf(const std::string& path) {
  // The keyword is needed because the function stat hides the type of the same name. The zeroed
  // struct makes a file that is not there read as mode 0.
  struct stat info {};
  ::stat(path.c_str(), &info);
  // Drops the file type and keeps the permission bits with set-user, set-group and sticky.
  return info.st_mode & 07777;
}

// The bar file lies in real/, apart from the link in the directory above, so a copy made beside
// the link instead of its target would be a different path. The mode 0444 must lead to a refusal
// for root too, although root could write to the file. Mode 0604 is unusual enough not to arise
// from the defaults of a new file.
const ChangeCase kChangeCases[] = {
    {"a save into a file ending in Ctrl-Z goes before it", Change::SaveNew, nullptr, false, true, {},
     [](const ScratchDir&) {
       // Reads the new bar back through BarFileName, which still names this case's file. The
       // record is overwritten by this, but the loop clears it for the next case.
       std::string number = "003";
       MessageLog log;
       ReadBar(number);
       EXPECT_TRUE(log.texts.empty());
       EXPECT_EQ(BarDefinition.SnareProbability[0], 77);
     },
     std::string("\x1A") + "junk\r\n"},
    {"a new bar is stored through the copy too", Change::SaveNew, nullptr, false, true, {}, nullptr},
    {"a full disk leaves the old file", Change::SaveNew, nullptr, true, false, {"Fehler beim Schreiben in Taktdatei"}, nullptr},
    {"a full disk leaves the old file on delete", Change::Delete, nullptr, true, false, {"Fehler beim Schreiben in Taktdatei"}, nullptr},
    {"the copy cannot be created", Change::Delete, FailingAt(dos::ReplacementStep::CreateTemporary, dos::dos_error::kAccessDenied), false,
     false, {"Fehler beim Schreiben in Taktdatei"}, nullptr},
    {"a write fails", Change::Delete, FailingAt(dos::ReplacementStep::Write, dos::dos_error::kWriteFault), false, false,
     {"Fehler beim Schreiben in Taktdatei"}, nullptr},
    {"the flush to the disk fails", Change::SaveOver, FailingAt(dos::ReplacementStep::FlushData, dos::dos_error::kWriteFault), false, false,
     {"Fehler beim Schreiben in Taktdatei"}, nullptr},
    {"the close fails", Change::Delete, FailingAt(dos::ReplacementStep::Close, dos::dos_error::kWriteFault), false, false,
     {"Fehler beim Schreiben in Taktdatei"}, nullptr},
    {"the rename fails", Change::SaveNew, FailingAt(dos::ReplacementStep::Rename, dos::dos_error::kAccessDenied), false, false,
     {"Fehler beim Schreiben in Taktdatei"}, nullptr},
    {"a failed directory flush is told, the new file is in place", Change::Delete,
     FailingAt(dos::ReplacementStep::FlushDirectory, dos::dos_error::kWriteFault), false, true, {"Fehler beim Schreiben in Taktdatei"}, nullptr},
    {"a directory named like the copy stops a delete", Change::Delete,
     [](const ScratchDir& dir, const std::string&) { std::filesystem::create_directory(dir.file("real/~taktdat.tmp")); }, false,
     false, {"Fehler beim Schreiben in Taktdatei"}, [](const ScratchDir& dir) { std::filesystem::remove(dir.file("real/~taktdat.tmp")); }},
    {"a read-only bar file is refused", Change::SaveOver,
     [](const ScratchDir&, const std::string& barFile) { ::chmod(barFile.c_str(), 0444); }, false, false,
     {"Fehler beim Schreiben in Taktdatei"}, [](const ScratchDir& dir) { EXPECT_EQ(ModeOf(dir.file("real/TAKTE.TKT")), 0444u); }},
    {"the file's mode and owner are kept", Change::SaveOver,
     [](const ScratchDir&, const std::string& barFile) {
       ::chmod(barFile.c_str(), 0604);
       // Only root may give a file away, so the owner is changed and later compared just in that
       // case; the mode is tested for everyone.
       if (::geteuid() == 0) {
         EXPECT_EQ(::chown(barFile.c_str(), 4321, 4321), 0);
       }
     },
     false, true, {}, [](const ScratchDir& dir) {
       const std::string real = dir.file("real/TAKTE.TKT");
       EXPECT_EQ(ModeOf(real), 0604u);
       struct stat info {};
       ::stat(real.c_str(), &info);
       if (::geteuid() == 0) {
         EXPECT_EQ(info.st_uid, 4321u);
       }
     }},
    {"a link as bar file: its target is replaced in its own directory and the link stays", Change::SaveOver,
     [](const ScratchDir& dir, const std::string&) { std::filesystem::create_symlink("real/TAKTE.TKT", dir.file("LINK.TKT")); }, false, true,
     {}, [](const ScratchDir& dir) { EXPECT_TRUE(std::filesystem::is_symlink(dir.file("LINK.TKT"))); }},
    {"a link planted as the copy's name is never written through", Change::SaveOver,
     [](const ScratchDir& dir, const std::string&) {
       // If the copy were written by opening its name as it stands, the data would go through the
       // link into this file.
       WriteWholeFile(dir.file("victim"), "precious");
       std::filesystem::create_symlink(dir.file("victim"), dir.file("real/~taktdat.tmp"));
     },
     false, true, {}, [](const ScratchDir& dir) { EXPECT_EQ(ReadWholeFile(dir.file("victim")), "precious"); }},
};

TEST_F(BarFileTest, EveryChangeLeavesTheOldOrTheNewFileWholeAndNoCopy) {
  for (const ChangeCase& c : kChangeCases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case keeps modes, links and blocked names from reaching the next
    // one.
    ScratchDir scratch;
    std::filesystem::create_directory(scratch.file("real"));
    const std::string realFile = scratch.file("real/TAKTE.TKT");
    WriteWholeFile(realFile, DosLines(kOldBars) + c.tail);
    if (c.prepare) c.prepare(scratch, realFile);
    const std::string before = ReadWholeFile(realFile);
    // The program gets the link if the case made one, while the comparisons below read the real
    // file directly.
    BarFileName = std::filesystem::exists(scratch.file("LINK.TKT")) ? scratch.file("LINK.TKT") : realFile;
    BarDefinition = BarRecord{};
    BarDefinition.BarNumber = c.change == Change::SaveNew ? "003" : "014";
    BarDefinition.SnareProbability[0] = 77;
    MessageLog log;
    {
      // With the 72 bytes of the old bars the limit is 24, and even the delete, which leaves 36
      // bytes, cannot be written. The enclosing block lifts the limit again before the checks,
      // whose own output could otherwise be cut off.
      std::unique_ptr<FileSizeLimit> limit = c.fullDisk ? std::make_unique<FileSizeLimit>(before.size() / 3) : nullptr;
      if (c.change == Change::Delete) {
        // A delete reports success only if the file was replaced and nothing was told; after a
        // failed directory flush it returns false although the bar is gone.
        EXPECT_EQ(DeleteBar("015"), c.changed && c.messages.empty());
      } else {
        SaveCurrentBar();
      }
    }
    dos::SetReplacementFault(nullptr);
    EXPECT_EQ(log.texts, c.messages);
    EXPECT_EQ(ReadWholeFile(realFile), c.changed ? DosLines(ChangedBars(c.change)) + c.tail : before);
    if (c.check) c.check(scratch);
    // Searches the directory of the link as well as that of the bar file.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path())) {
      EXPECT_NE(entry.path().filename(), "~taktdat.tmp") << entry.path();
    }
  }
}

TEST_F(BarFileTest, AFileThatIsNoRegularFileIsTheReadError) {
  ::mkfifo(dir.file("pipe.tkt").c_str(), 0644);
  // Both would hang a plain reader: /dev/zero gives bytes without end and without a line end, and
  // opening a pipe to read waits for a writer.
  for (const std::string& name : {std::string("/dev/zero"), dir.file("pipe.tkt")}) {
    SCOPED_TRACE(name);
    BarFileName = name;
    MessageLog log;
    std::string number = "014";
    ReadBar(number);  // returns instead of waiting for a line end
    BuildBarIndex();
    SaveCurrentBar();
    EXPECT_EQ(BarDefinition.LastStep, 15);
    EXPECT_EQ(BarIndex->count(), 0);
    // The three calls above each add one message, in the order in which they are made.
    ASSERT_EQ(log.texts.size(), 3u);
    EXPECT_EQ(log.texts[0].rfind("Takt 014 nicht in dieser Taktdatei,", 0), 0u);
    EXPECT_EQ(log.texts[1], "Finde Datei nicht \"" + name + "\"");
    EXPECT_EQ(log.texts[2], "Fehler beim Schreiben in Taktdatei");
  }
}

TEST_F(BarFileTest, DeletingTheOnlyBarLeavesAnEmptyFileThatReadsAsTheDefault) {
  writeBars({"014   0 11", "        22", "        X "});
  MessageLog log;
  EXPECT_TRUE(DeleteBar("014"));
  EXPECT_EQ(log.questions, std::vector<std::string>{"Willst du den Takt 014 wirklich l\x94schen ?"});
  EXPECT_EQ(fileText(), "");
  std::string number;
  // An empty number asks for the first bar. There is none, so the default is loaded, its number is
  // written back and the one message of this test is logged.
  ReadBar(number);
  EXPECT_EQ(number, "014");
  EXPECT_EQ(BarDefinition.LastStep, 15);
  EXPECT_EQ(log.texts.size(), 1u);
}

TEST_F(BarFileTest, DeletingDropsEveryBarOfTheNumber) {
  // The two bars of 014 enclose 002, so the delete has to go on after its first match and keep
  // what lies between.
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
    // Made from false it answers the question with no. The refusal is the user's choice and
    // therefore brings no message.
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
  // "neu" is left out because it does not begin with a digit, though ReadBar can load it. The
  // order is that of text and not of value, which puts "5 " after "014".
  EXPECT_EQ(IndexEntries(), (std::vector<std::string>{"002", "014", "5 "}));
}

TEST_F(BarFileTest, TheIndexHoldsEveryBarOfALargeFile) {
  const std::vector<std::string> numbers = program_test::ManyBarNumbers(20000);
  std::string text;  // in descending order, so that each number goes in front of the index
  // Equality with `numbers` below also shows that the index sorts, as the file has them the other
  // way round.
  for (auto number = numbers.rbegin(); number != numbers.rend(); ++number) {
    text += *number + "   0 42\r\n        17\r\n        X \r\n";
  }
  WriteWholeFile(BarFileName, text);
  MessageLog log;
  BuildBarIndex();
  EXPECT_EQ(IndexEntries(), numbers);
  std::string first = numbers.front();  // the file's last bar
  ReadBar(first);
  // The default bar has 70 here, so 42 shows that the bar was found behind all the others.
  EXPECT_EQ(BarDefinition.SnareProbability[0], 42);
  EXPECT_TRUE(log.texts.empty());
}

TEST_F(BarFileTest, TheIndexOfAMissingFileIsEmptyAndTold) {
  MessageLog log;
  BuildBarIndex();
  // The index exists even when there is no file, so callers can ask for its count; the assertion
  // guards the access that follows.
  ASSERT_NE(BarIndex, nullptr);
  EXPECT_EQ(BarIndex->count(), 0);
  EXPECT_EQ(log.texts, std::vector<std::string>{"Finde Datei nicht \"" + BarFileName + "\""});
}

TEST_F(BarFileTest, TheShippedBarFileHoldsRealBars) {
  BarFileName = std::string(KLOPF_DATA_DIR) + "/config.tkt";
  MessageLog log;
  BuildBarIndex();
  EXPECT_GE(BarIndex->count(), 13);
  // A copy for each pass, since ReadBar may change the number it is given.
  for (std::string number : IndexEntries()) {
    ReadBar(number);
    EXPECT_GT(BarDefinition.LastStep, 0) << number;
  }
  // The default bar would pass the step check too. Only the empty log shows that each number was
  // found and read without a fault.
  EXPECT_TRUE(log.texts.empty());
}

}  // namespace
