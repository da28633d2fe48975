// The shipped files in a program directory across updates: missing ones come (back), the
// installed copies of the content-checked files follow the shipped ones, and whatever the user
// put there stays.

#include "dos/shipped_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_path.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What happened to the installed copy of version "v1" before the update to "v2".
enum class Before { Untouched, Removed, ChangedByUser, RecordLost };

struct Case {
  const char* what;
  const char* name;
  Before before;
  const char* expected;    // the file after the update to "v2"
  const char* afterNext;   // and after the next one, to "v3"
};

class ShippedFilesTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    root_ = testing_support::uniqueTempPath("shipped_files");
    fs::remove_all(root_);
    fs::create_directories(shipped());
    fs::create_directories(own());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path shipped() const { return root_ / "shipped"; }
  fs::path own() const { return root_ / "own"; }
  void put() {
    std::error_code error;
    dos::PutShippedFiles(shipped(), own(), [](std::string_view name) { return name.ends_with(".HLP"); }, error);
    ASSERT_FALSE(error) << error.message();
  }

  fs::path root_;
};

TEST_P(ShippedFilesTest, AnUpdateRenewsOnlyTheUntouchedCopiesOfContentCheckedFiles) {
  const Case& c = GetParam();
  writeFile(shipped() / c.name, "v1");
  put();
  ASSERT_EQ(readFile(own() / c.name), "v1");
  switch (c.before) {
    case Before::Untouched: break;
    case Before::Removed: fs::remove(own() / c.name); break;
    case Before::ChangedByUser: writeFile(own() / c.name, "mine"); break;
    case Before::RecordLost: fs::remove(own() / std::string(dos::kInstalledRecordName)); break;
  }
  writeFile(shipped() / c.name, "v2");
  put();
  EXPECT_EQ(readFile(own() / c.name), c.expected);
  // The next update finds the record as this one left it.
  writeFile(shipped() / c.name, "v3");
  put();
  EXPECT_EQ(readFile(own() / c.name), c.afterNext);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShippedFilesTest,
    ::testing::Values(Case{"help text as installed", "ALLGEM.HLP", Before::Untouched, "v2", "v3"},
                      Case{"help text removed", "ALLGEM.HLP", Before::Removed, "v2", "v3"},
                      Case{"help text edited by the user", "ALLGEM.HLP", Before::ChangedByUser, "mine", "mine"},
                      Case{"help text without a record", "ALLGEM.HLP", Before::RecordLost, "v1", "v1"},
                      Case{"sample as installed", "Bass.voc", Before::Untouched, "v1", "v1"},
                      Case{"sample removed", "Bass.voc", Before::Removed, "v2", "v2"},
                      Case{"sample of the user's", "Bass.voc", Before::ChangedByUser, "mine", "mine"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// A file the directory had before the record (the same as shipped) is recorded, so that it
// follows the next update.
TEST_F(ShippedFilesTest, ACopyLikeTheShippedOneIsRecordedAndFollowsTheNextUpdate) {
  writeFile(shipped() / "EDIT.HLP", "v1");
  writeFile(own() / "EDIT.HLP", "v1");
  put();
  writeFile(shipped() / "EDIT.HLP", "v2");
  put();
  EXPECT_EQ(readFile(own() / "EDIT.HLP"), "v2");
}

// The program opens "Snare.voc" as "SNARE.VOC" where only that spelling is there: the user's
// file of that spelling is not hidden behind a new copy of the shipped one.
TEST_F(ShippedFilesTest, AUsersFileSpelledOtherwiseIsTheOneThere) {
  writeFile(shipped() / "Snare.voc", "shipped");
  writeFile(shipped() / "EDIT.HLP", "v1");
  writeFile(own() / "SNARE.VOC", "mine");
  writeFile(own() / "edit.hlp", "edited");
  put();
  EXPECT_FALSE(fs::exists(own() / "Snare.voc"));
  EXPECT_FALSE(fs::exists(own() / "EDIT.HLP"));
  EXPECT_EQ(readFile(own() / "SNARE.VOC"), "mine");
  EXPECT_EQ(readFile(own() / "edit.hlp"), "edited");
}

}  // namespace
