// DOS names on this host and the text file operations with their I/O results.

#include "common/text_file.h"

#include "dos/dos_files.h"
#include "dos/program_path.h"
#include "program_test_support.h"

namespace {

using program_test::ReadWholeFile;
using program_test::ScratchDir;
using program_test::WriteWholeFile;

// Reads to the end as the program does, asking for the end before each line. The last argument of
// OpenTextFile chooses reading with false and writing with true.
std::vector<std::string> ReadAllLines(const std::string& name, std::size_t maxLength = kTextLineLength) {
  TextFile file;
  EXPECT_TRUE(OpenTextFile(file, name, false));
  std::vector<std::string> lines;
  std::string line;
  while (!TextFileEof(file)) {
    EXPECT_TRUE(ReadTextLine(file, line, maxLength));
    lines.push_back(line);
  }
  CloseTextFile(file);
  return lines;
}

TEST(DosNamesTest, BackslashesAndAnyLetterCaseFindTheFile) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("Lessons"));
  WriteWholeFile(dir.file("Lessons/LESSON1.TKT"), "x");
  // Both the separators and the letter case differ from the names on disk, so each part of the
  // path has to be searched for.
  const std::string dosName = dir.path().string() + "\\lessons\\lesson1.tkt";
  EXPECT_TRUE(dos::FileExists(dosName));
  EXPECT_EQ(dos::HostPath(dosName), dir.file("Lessons/LESSON1.TKT"));
  // A name that exists in no spelling keeps the spelling given, in the found directory.
  EXPECT_EQ(dos::HostPath(dir.path().string() + "/LESSONS/New.tkt"), dir.file("Lessons/New.tkt"));
  EXPECT_TRUE(dos::FileExists(dir.path().string() + "/LESSONS"));  // directories are found too
}

TEST(DosNamesTest, TheProgramDirectoryEndsInASeparator) {
  const std::string directory = dos::ProgramDir();
  ASSERT_FALSE(directory.empty());
  // Callers can append a file name directly because of this.
  EXPECT_EQ(directory.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(directory));
}

TEST(DosNamesTest, NamesAreCutTo79Characters) {
  EXPECT_EQ(dos::CutFileName(std::string(100, 'a')).size(), 79u);
  EXPECT_EQ(dos::CutFileName("klopf.ini"), "klopf.ini");
}

TEST(TextFileTest, LinesEndInCrLfLfOrCrAndCtrlZEndsTheFile) {
  ScratchDir dir;
  // The Ctrl-Z stands at the start of a line, so it ends the file without adding an empty fifth
  // line.
  WriteWholeFile(dir.file("a.txt"), "one\r\ntwo\nthree\rfour\r\n\x1Ahidden\r\n");
  EXPECT_EQ(ReadAllLines(dir.file("a.txt")), (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST(TextFileTest, LongLinesAreCutAndTheRestSkipped) {
  ScratchDir dir;
  WriteWholeFile(dir.file("a.txt"), std::string(300, 'a') + "\r\nnext");
  const auto lines = ReadAllLines(dir.file("a.txt"));
  ASSERT_EQ(lines.size(), 2u);
  // 255 characters are kept and the other 45 are dropped up to the line end; otherwise they would
  // appear as a line of their own.
  EXPECT_EQ(lines[0], std::string(255, 'a'));
  EXPECT_EQ(lines[1], "next");
}

TEST(TextFileTest, LinesAcrossTheReadBufferAndACtrlZInALine) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  // With 4095 characters before it, the CR is the last byte of the first 4096-byte buffer and the
  // LF the first of the second. The pair must still count as one line end.
  const std::string filler(4095, 'f');  // one byte short of a read buffer
  // The Ctrl-Z text is written as two literals because c and d are hexadecimal digits and would be
  // taken into the \x1A escape.
  const Case cases[] = {
      {"CR LF split by the buffer's end", filler + "\r\nnext", {std::string(255, 'f'), "next"}},
      {"a line over three buffers", std::string(10000, 'l') + "\nnext\n", {std::string(255, 'l'), "next"}},
      {"a line ending at the buffer's end", std::string(4096, 'e'), {std::string(255, 'e')}},
      {"Ctrl-Z inside a line", "ab\x1A" "cd\r\n", {"ab"}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(dir.file("a.txt"), c.text);
    EXPECT_EQ(ReadAllLines(dir.file("a.txt")), c.lines);
  }
}

TEST(TextFileTest, WrittenLinesEndInCrLfAndSeekWritesTheBufferFirst) {
  ScratchDir dir;
  TextFile file;
  ASSERT_TRUE(OpenTextFile(file, dir.file("w.txt"), true));
  EXPECT_TRUE(WriteTextLine(file, "abc"));
  EXPECT_TRUE(SeekTextFile(file, 1));
  EXPECT_TRUE(WriteTextLine(file, "X"));
  CloseTextFile(file);
  EXPECT_EQ(LastTextIoResult, 0);
  // The first line puts abc CR LF in the file, five bytes. Writing X CR LF from position 1
  // replaces b, c and CR, and the old LF stays as the last byte. Without writing the buffer before
  // the seek, abc would land in the wrong place.
  EXPECT_EQ(ReadWholeFile(dir.file("w.txt")), "aX\r\n\n");
}

TEST(TextFileTest, FailuresGiveDosErrorCodes) {
  ScratchDir dir;
  struct Case {
    std::string name;
    std::uint16_t code;
  };
  // The three codes tell apart a missing file in an existing directory, a missing directory, and a
  // name that is itself a directory.
  for (const Case& c : {Case{dir.file("missing.txt"), dos::dos_error::kFileNotFound},
                        Case{dir.file("nodir/missing.txt"), dos::dos_error::kPathNotFound},
                        Case{dir.path().string(), dos::dos_error::kAccessDenied}}) {
    TextFile file;
    EXPECT_FALSE(OpenTextFile(file, c.name, false)) << c.name;
    EXPECT_EQ(LastTextIoResult, c.code) << c.name;
    std::string line;
    // Reading from the file that did not open fails with a code of its own, which replaces the
    // code from opening. That one must therefore be checked first.
    EXPECT_FALSE(ReadTextLine(file, line));
    EXPECT_EQ(LastTextIoResult, dos::dos_error::kFileNotOpen);
  }
}

TEST(TextFileTest, BackupToOldKeepsDirectoryAndBaseNameAndErasesAnOlderBackup) {
  ScratchDir dir;
  WriteWholeFile(dir.file("TAKTE.TKT"), "new");
  WriteWholeFile(dir.file("TAKTE.OLD"), "older");
  EXPECT_TRUE(BackupToOld(dir.file("TAKTE.TKT")));
  // The file is moved, not copied: its old name is free afterwards.
  EXPECT_FALSE(std::filesystem::exists(dir.file("TAKTE.TKT")));
  EXPECT_EQ(ReadWholeFile(dir.file("TAKTE.OLD")), "new");
}

}  // namespace
