// The song file: records of 9 bytes read into the song table, the editor's rows written, and
// the editor's row check.

#include "songs/song_file.h"

#include <sys/stat.h>

#include "program_test_support.h"
#include "songs/song_editor.h"
#include "songs/song_table.h"

namespace {

using program_test::ReadWholeFile;
using program_test::ScratchDir;
using program_test::WriteWholeFile;

// Tests reading and writing of song files and the editor's row check. A record is three characters
// of bar, one of repetitions, three of tempo and CR LF. Reading goes into SongTable, whose used
// rows SongLength counts, while writing takes its rows from SongEditFields. Both tables are global
// and outlive a test, so the tests set or clear the rows they rely on.
std::string Records(int count, const std::string& record = "0144120\r\n") {
  std::string text;
  for (int i = 0; i < count; ++i) text += record;
  return text;
}

// One file content and the song it has to give; the last three fields are compared with
// SongTable[0].
struct SongFileCase {
  const char* name;
  std::string content;
  std::size_t rows;              // of the song read
  std::string firstBar;          // when rows > 0
  int firstRepetitions, firstTempo;
};

TEST(SongFileTest, RecordsLoadUpToTheEndOfTheSong) {
  // The contents are cut by position: "7  1120" is bar "7  ", repetitions "1" and tempo "120", and
  // "0142x0 " has the tempo "x0 ", which becomes 0. The record "002180 " has only seven of its
  // nine bytes and is dropped.
  const std::vector<SongFileCase> cases = {
      {"empty", "", 0, "", 0, 0},
      {"30 records: the first 24", Records(30), 24, "014", 4, 120},
      {"23 records end the song after row 23", Records(23), 23, "014", 4, 120},
      {"a blank first byte ends the song", Records(2) + " 14412 \r\n" + Records(3), 2, "014", 4, 120},
      {"7 and two blanks is bar 7", "7  1120\r\n", 1, "7", 1, 120},
      {"digit 9", "014980 \r\n", 1, "014", 9, 80},
      {"digit 0", "014080 \r\n", 1, "014", 0, 80},
      {"a tempo that does not convert is 0", "0142x0 \r\n", 1, "014", 2, 0},
      {"an incomplete last record is not read", Records(2) + "0144", 2, "014", 4, 120},
      {"a last line without its line end is not read", "0144120\r\n002180 ", 1, "014", 4, 120},
  };
  for (const SongFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteWholeFile(dir.file("song.sng"), c.content);
    // Makes all rows look used, so the reader has to end the song itself. After 23 records a
    // forgotten row 24 would still hold "999" and the length would be 24.
    for (SongRow& row : SongTable) row = {"999", 7, 77};  // the rows of a song before
    ASSERT_TRUE(ReadSongFile(dir.file("song.sng")));
    EXPECT_EQ(SongLength(), c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(SongTable[0].Bar, c.firstBar);
      EXPECT_EQ(SongTable[0].Repetitions, c.firstRepetitions);
      EXPECT_EQ(SongTable[0].Tempo, c.firstTempo);
    }
  }
}

TEST(SongFileTest, AReadOnlyFileLoadsAndAMissingOneCannotBeOpened) {
  ScratchDir dir;
  WriteWholeFile(dir.file("song.sng"), "0144120\r\n");
  ::chmod(dir.file("song.sng").c_str(), 0444);
  EXPECT_TRUE(ReadSongFile(dir.file("song.sng")));
  EXPECT_EQ(SongLength(), 1u);
  // A row unlike the file's, to show that a failed open leaves the table as it was.
  SongTable[0] = {"002", 1, 80};
  EXPECT_FALSE(ReadSongFile(dir.file("none.sng")));
  EXPECT_EQ(SongTable[0].Bar, "002");
}

TEST(SongFileTest, SavingWritesTheRowsUpToTheFirstBlankBarAndReplacesTheFile) {
  ScratchDir dir;
  WriteWholeFile(dir.file("song.sng"), Records(5));
  ClearSongEditFields();
  SongEditFields[0] = {"014", "4", "80"};
  SongEditFields[1] = {"7", "1", "120"};
  SongEditFields[2] = {" 2", "2", "90"};  // written; it ends the song when read back
  SongEditFields[3] = {"   ", "3", "100"};
  SongEditFields[4] = {"005", "1", "100"};  // after the gap: not written
  ASSERT_TRUE(WriteSongFile(dir.file("song.sng")));
  // The fields are filled with blanks on the right: "014", "4" and "80" become "014480 ", and "
  // 2", "2" and "90" become " 2 290 ". The row with the blank bar ends the output, although its
  // other fields are filled.
  EXPECT_EQ(ReadWholeFile(dir.file("song.sng")), "014480 \r\n7  1120\r\n 2 290 \r\n");
  // The temporary file must not stay behind after a successful save.
  EXPECT_FALSE(std::filesystem::exists(dir.file("~songdat.tmp")));
  ASSERT_TRUE(ReadSongFile(dir.file("song.sng")));
  // Three records were written, but the third begins with a blank and ends the song on reading.
  EXPECT_EQ(SongLength(), 2u);

  ClearSongEditFields();
  ASSERT_TRUE(WriteSongFile(dir.file("song.sng")));
  // With all rows cleared the file is still replaced, by an empty one.
  EXPECT_EQ(ReadWholeFile(dir.file("song.sng")), "");
  EXPECT_FALSE(WriteSongFile(dir.file("no-such-directory/song.sng")));
  WriteWholeFile(dir.file("song.sng"), Records(1));
  ::chmod(dir.file("song.sng").c_str(), 0444);
  // Differs from the record on disk in its tempo, so an overwritten file would show.
  SongEditFields[0] = {"014", "4", "80"};
  EXPECT_FALSE(WriteSongFile(dir.file("song.sng")));  // a read-only file stays as it is
  EXPECT_EQ(ReadWholeFile(dir.file("song.sng")), Records(1));
}

TEST(SongFileTest, AUsedRowNeedsItsRepetitionsAndItsTempo) {
  struct RowCase {
    SongEditRow row;
    bool valid;
  };
  // Only a row whose bar begins with a character other than a blank needs both other fields; an
  // empty bar text counts as unused, whatever stands beside it.
  const std::vector<RowCase> cases = {
      {{"   ", " ", "   "}, true},  // cleared
      {{"014", "4", "80"}, true},
      {{"014", "4", "   "}, false},
      {{"014", " ", "80"}, false},
      {{"014", "", "80"}, false},
      {{" 14", "", ""}, true},  // a blank-led bar is not checked
      {{"", "4", "80"}, true},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.row.BarText + "|" + c.row.RepetitionsText + "|" + c.row.TempoText);
    std::array<SongEditRow, kSongRows> rows;
    rows.fill({"   ", " ", "   "});
    // The case goes into the last row, so the check has to look through the whole table to find
    // it.
    rows[23] = c.row;
    EXPECT_EQ(SongRowsValid(rows), c.valid);
  }
}

}  // namespace

namespace {

TEST(SongFileTest, ASongOf24RowsFillsAllRowsOfTheEditorAndAShortOneIsClearedAfterItsEnd) {
  for (std::size_t r = 0; r < kSongRows; ++r) SongTable[r] = {std::to_string(r + 1), 2, 120};
  FillSongEditFields();
  EXPECT_EQ(SongEditFields[23].BarText, "24");
  EXPECT_EQ(SongEditFields[23].RepetitionsText, "2");
  EXPECT_EQ(SongEditFields[23].TempoText, "120");
  // An empty bar in the second row ends the song there. The rows after it still hold old values in
  // SongTable, and the editor has to show them as blanks all the same, down to row 24.
  SongTable[1].Bar.clear();
  FillSongEditFields();
  EXPECT_EQ(SongEditFields[0].BarText, "1");
  EXPECT_EQ(SongEditFields[1].BarText, "   ");
  EXPECT_EQ(SongEditFields[1].RepetitionsText, " ");
  EXPECT_EQ(SongEditFields[23].TempoText, "   ");
}

}  // namespace
