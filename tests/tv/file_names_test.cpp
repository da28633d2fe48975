/*
 * Checks the DOS-style file name functions, the directory listing and the history list. Matching,
 * expansion and splitting are tested on strings alone, the first two from tables of cases. The
 * listing and validity tests use a fixture that builds a small tree on disk and makes it the
 * current directory, so the relative names they pass resolve there. The history list is shared by
 * the whole process, so its test clears it before and after use.
 */
#include "tv/file_names.h"
#include "tv/history_list.h"
#include "tv/tfilecollection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp437.h"

namespace {

struct MatchCase {
  std::string_view pattern;
  std::string_view name;
  bool matches;
};

// The test library finds this by argument-dependent lookup, so it must stay in the namespace of
// MatchCase; a failing case then prints as pattern and name.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.pattern << " ~ " << c.name; }

class WildcardTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(WildcardTest, MatchesLikeDos) {
  EXPECT_EQ(wildcardMatch(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " ~ " << GetParam().name;
}

// The whole name must match, so "*.tkt" refuses "rock.tkt.bak". "*.*" also takes a name without a
// dot, and "?" does not stretch over the two digits of "lesson10".
INSTANTIATE_TEST_SUITE_P(Cases, WildcardTest,
                         ::testing::Values(MatchCase{"*.tkt", "ROCK.TKT", true}, MatchCase{"*.tkt", "rock.tkt", true},
                                           MatchCase{"*.tkt", "rock.tkt.bak", false},
                                           MatchCase{"*.TKT", "song.sng", false}, MatchCase{"*.*", "README", true},
                                           MatchCase{"LESSON?.TKT", "lesson2.tkt", true},
                                           MatchCase{"LESSON?.TKT", "lesson10.tkt", false},
                                           MatchCase{"*", "anything", true}, MatchCase{"a*b*c", "aXXbYc", true},
                                           MatchCase{"a*b*c", "aXXbY", false}));

struct ExpandCase {
  std::string_view name;
  std::string_view directory;
  std::string_view full;
};

void PrintTo(const ExpandCase& c, std::ostream* os) { *os << "'" << c.name << "' in " << c.directory; }

class FexpandTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(FexpandTest, GivesTheFullUpperCaseName) {
  EXPECT_EQ(fexpand(GetParam().name, GetParam().directory), GetParam().full);
}

// A drive letter is dropped and the rest taken from the root, so the directory plays no part
// there. ".." removes one level ("/home/k/" with "..\x.sng" gives "/HOME/X.SNG") but stops at the
// root. An empty name gives the directory itself, with its final slash.
INSTANTIATE_TEST_SUITE_P(Cases, FexpandTest,
                         ::testing::Values(ExpandCase{"rock.tkt", "/home/k/", "/HOME/K/ROCK.TKT"},
                                           ExpandCase{"sub\\rock.tkt", "/home/k/", "/HOME/K/SUB/ROCK.TKT"},
                                           ExpandCase{"..\\x.sng", "/home/k/", "/HOME/X.SNG"},
                                           ExpandCase{"C:\\DRUMS\\LESSON2.TKT", "/home/k/", "/DRUMS/LESSON2.TKT"},
                                           ExpandCase{"./a/../b/", "/d/", "/D/B/"},
                                           ExpandCase{"..", "/", "/"}, ExpandCase{"", "/d/", "/D/"}));

TEST(FileNames, SplitsAfterTheLastSeparator) {
  std::string dir;
  std::string name;
  splitFileName("A\\B/C.TKT", dir, name);
  EXPECT_EQ(dir, "A\\B/");
  EXPECT_EQ(name, "C.TKT");
  // A colon separates too. The strings still hold the first result, so both must be overwritten.
  splitFileName("C:X", dir, name);
  EXPECT_EQ(dir, "C:");
  EXPECT_EQ(name, "X");
}

// A scratch directory that is the current directory while the test runs.
class InScratchDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    root_ = std::filesystem::temp_directory_path() /
            ("tv_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an aborted run would change the listings and counts.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Sub");
    std::filesystem::create_directories(root_ / "Alpha");
    // Each temporary stream closes at the end of its statement, so the one byte is on disk before
    // a test reads the size.
    for (const char* f : {"ROCK.TKT", "funk.tkt", "song.sng", ".hidden.tkt"}) std::ofstream(root_ / f) << "x";
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    // The process must leave the directory before it is deleted, or it would stand in a missing
    // one.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path previous_;
  std::filesystem::path root_;
};

// The backslash marks directories, so one comparison checks order and kind together.
std::vector<std::string> names(const TFileCollection& c) {
  std::vector<std::string> out;
  c.forEach([&](TSearchRec& r) { out.push_back(r.name + (r.directory ? "\\" : "")); });
  return out;
}

TEST_F(InScratchDirectory, ReadsFilesThenDirectoriesThenParent) {
  TFileCollection files;
  EXPECT_TRUE(files.readDirectory("*.tkt"));
  // Directories are listed although they don't match the pattern, while ".hidden.tkt" does match
  // and is left out. "ROCK.TKT" before "funk.tkt" agrees with byte order, capitals first.
  EXPECT_EQ(names(files), (std::vector<std::string>{"ROCK.TKT", "funk.tkt", "Alpha\\", "Sub\\", "..\\"}));
  EXPECT_EQ(files.at(0)->size, 1u);
}

TEST_F(InScratchDirectory, ReadsAnotherDirectoryInAnyCase) {
  std::ofstream(root_ / "Sub" / "inner.sng") << "y";
  TFileCollection files;
  EXPECT_TRUE(files.readDirectory("SUB\\*.SNG"));
  // The name comes back as spelled on disk, not as in the pattern.
  EXPECT_EQ(names(files), (std::vector<std::string>{"inner.sng", "..\\"}));
}

TEST_F(InScratchDirectory, ReportsTooManyEntries) {
  TFileCollection files;
  // Unlimited, the listing would have six entries: three files, two directories and the parent.
  // False reports the cut, and the first three stay usable.
  EXPECT_FALSE(files.readDirectory("*.*", 3));
  EXPECT_EQ(files.count(), 3);
}

TEST_F(InScratchDirectory, ValidNamesNeedAnExistingDirectoryAndLegalCharacters) {
  // The file itself need not exist, only its directory; a name ending in a separator is refused.
  EXPECT_TRUE(validFileName("new.tkt"));
  EXPECT_TRUE(validFileName("SUB\\NEW.TKT"));
  EXPECT_FALSE(validFileName("missing\\new.tkt"));
  EXPECT_FALSE(validFileName("a+b.tkt"));
  EXPECT_FALSE(validFileName("sub\\"));
  EXPECT_TRUE(isDirectory("sub"));
  EXPECT_FALSE(isDirectory("rock.tkt"));
  EXPECT_EQ(currentDirectory().back(), '/');
}

TEST(HistoryList, KeepsTheNewestLastWithoutRepeats) {
  clearHistory();
  historyAdd(100, "*.tkt");
  historyAdd(100, "ROCK.TKT");
  historyAdd(100, "*.tkt");
  historyAdd(100, "");
  historyAdd(7, "other");
  // Of the four calls for list 100, the repeated "*.tkt" moves to the end and the empty string is
  // ignored, which leaves two.
  ASSERT_EQ(historyCount(100), 2);
  EXPECT_EQ(historyStr(100, 0), "ROCK.TKT");
  EXPECT_EQ(historyStr(100, 1), "*.tkt");
  EXPECT_EQ(historyStr(100, 2), "");
  // The values run from 0 to kHistoryListLength + 4, so the oldest fall out and the last index
  // holds the highest. List 7 must keep its entry meanwhile.
  for (int i = 0; i < kHistoryListLength + 5; ++i) historyAdd(100, std::to_string(i));
  EXPECT_EQ(historyCount(100), kHistoryListLength);
  EXPECT_EQ(historyStr(100, kHistoryListLength - 1), std::to_string(kHistoryListLength + 4));
  EXPECT_EQ(historyCount(7), 1);
  clearHistory();
}

}  // namespace
