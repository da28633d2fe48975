// The replacement path of stored files as other writers call it: a written file put in a
// target's place (dos::ReplaceFile), a replacement dropped before its commit, the temporary
// file's name.

#include "dos/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "program_test_support.h"

namespace {

using program_test::ReadWholeFile;
using program_test::ScratchDir;
using program_test::WriteWholeFile;

mode_t ModeOf(const std::string& path) {
  // Zeroed, so a path that cannot be examined gives mode 0 instead of leftover stack content.
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

struct ReplaceCase {
  const char* name;
  // Runs once both files are in place and may move, link or protect them before the replacement is
  // tried.
  std::function<std::string(const ScratchDir&)> prepare;  // gives the target's DOS name
  std::uint16_t code;
  std::string expectedReal;  // the content of real/TARGET.SNG afterwards
};

// Every case starts with real/TARGET.SNG holding "old" (mode 0640) and NEW.TMP holding "new"
// beside it; the replacement file is gone afterwards whatever happened (a link planted in its
// place is left alone, and so is the file it points to).
const ReplaceCase kReplaceCases[] = {
    {"the written file takes the target's place", [](const ScratchDir& d) { return d.file("real/TARGET.SNG"); },
     dos::dos_error::kNone, "new"},
    {"a target named in another case and with backslashes is found",
     [](const ScratchDir& d) { return d.path().string() + "\\REAL\\target.sng"; }, dos::dos_error::kNone, "new"},
    {"a link's target is replaced and the link stays",
     [](const ScratchDir& d) {
       // The call gets the link's name, while the content is checked in TARGET.SNG. Renaming over
       // the link itself would leave "old" there.
       std::filesystem::create_symlink(d.file("real/TARGET.SNG"), d.file("real/LINK.SNG"));
       return d.file("real/LINK.SNG");
     },
     dos::dos_error::kNone, "new"},
    {"a read-only target is refused",
     [](const ScratchDir& d) {
       ::chmod(d.file("real/TARGET.SNG").c_str(), 0440);
       // Renaming over a file needs write permission on its directory only, so the system would
       // let this through. The refusal has to come from a look at the target's own mode.
       return d.file("real/TARGET.SNG");
     },
     dos::dos_error::kAccessDenied, "old"},
    {"a replacement that is a link is refused",
     [](const ScratchDir& d) {
       // The real content moves outside the directory, which lets the test see that neither the
       // link nor the file behind it is touched by the refusal.
       std::filesystem::rename(d.file("real/NEW.TMP"), d.file("elsewhere"));
       std::filesystem::create_symlink(d.file("elsewhere"), d.file("real/NEW.TMP"));
       return d.file("real/TARGET.SNG");
     },
     dos::dos_error::kAccessDenied, "old"},
    {"a directory as target is refused",
     [](const ScratchDir& d) {
       std::filesystem::create_directory(d.file("real/DIR.SNG"));
       return d.file("real/DIR.SNG");
     },
     dos::dos_error::kAccessDenied, "old"},
};

TEST(FileReplacementTest, ReplaceFileCases) {
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("real"));
    WriteWholeFile(dir.file("real/TARGET.SNG"), "old");
    ::chmod(dir.file("real/TARGET.SNG").c_str(), 0640);
    WriteWholeFile(dir.file("real/NEW.TMP"), "new");
    const std::string target = c.prepare(dir);
    EXPECT_EQ(dos::ReplaceFile(dir.file("real/NEW.TMP"), target), c.code);
    EXPECT_EQ(ReadWholeFile(dir.file("real/TARGET.SNG")), c.expectedReal);
    // Taken after the call, so a link wrongly removed counts as not planted. The check of
    // `elsewhere` then expects no content but finds "new", and the case fails.
    const bool planted = std::filesystem::is_symlink(dir.file("real/NEW.TMP"));
    if (c.code == dos::dos_error::kNone) {
      // The new content arrives in another file, so the old target's 0640 must have been carried
      // over to it.
      EXPECT_EQ(ModeOf(dir.file("real/TARGET.SNG")), 0640u);
    }
    EXPECT_EQ(std::filesystem::exists(dir.file("real/NEW.TMP")), planted);
    EXPECT_EQ(ReadWholeFile(dir.file("elsewhere")), planted ? "new" : "");
    // exists() follows a link while is_symlink() does not. Both are false when no link was made;
    // if the link had been turned into a plain file, they would differ.
    EXPECT_EQ(std::filesystem::is_symlink(dir.file("real/LINK.SNG")), std::filesystem::exists(dir.file("real/LINK.SNG")));
  }
}

TEST(FileReplacementTest, AReplacementDroppedBeforeItsCommitLeavesTheTargetAndNoTemporaryFile) {
  ScratchDir dir;
  WriteWholeFile(dir.file("SONG.SNG"), "old");
  {
    // The inner block ends this object's life without a commit; its destructor has to remove the
    // temporary file, which lies beside the target.
    dos::FileReplacement replacement;
    ASSERT_EQ(replacement.begin(dir.file("SONG.SNG")), dos::dos_error::kNone);
    EXPECT_EQ(replacement.temporaryPath(), dir.file("~SONG.tmp"));
    EXPECT_EQ(replacement.write("new", 3), dos::dos_error::kNone);
  }
  EXPECT_EQ(ReadWholeFile(dir.file("SONG.SNG")), "old");
  EXPECT_FALSE(std::filesystem::exists(dir.file("~SONG.tmp")));
}

TEST(FileReplacementTest, ANewFileIsWrittenWholeWithTheUsualMode) {
  ScratchDir dir;
  // The mask can only be read by setting another one, so it is put back at once. With a mask of
  // 022 a new file is expected to have mode 0644.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(dos::ReplaceFileContent(dir.file("NEW.INI"), "[A]\r\n"), dos::dos_error::kNone);
  EXPECT_EQ(ReadWholeFile(dir.file("NEW.INI")), "[A]\r\n");
  EXPECT_EQ(ModeOf(dir.file("NEW.INI")), 0666u & ~mask);
  EXPECT_EQ(dos::ReplaceFileContent(dir.file("nodir/NEW.INI"), "x"), dos::dos_error::kPathNotFound);
}

// The directory and extension go, and at most seven characters of the base name stay, so that with
// the "~" the name fits the eight of DOS: LANGERNAME becomes ~LANGERN.
TEST(FileReplacementTest, TheTemporaryNameComesFromTheBaseName) {
  EXPECT_EQ(dos::DefaultTemporaryName("klopf.ini"), "~klopf.tmp");
  EXPECT_EQ(dos::DefaultTemporaryName("C:\\SONGS\\LANGERNAME.SNG"), "~LANGERN.tmp");
  EXPECT_EQ(dos::DefaultTemporaryName("noext"), "~noext.tmp");
}

}  // namespace
