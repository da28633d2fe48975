// The text windows: the viewer's lines and scroll limit from the file as it is on the disk, and
// the name of a bar file's lesson text.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/text_windows.h"
#include "app/ttextviewer.h"
#include "program_test_support.h"
#include "support/temp_path.h"

namespace {

// The counts are the expected scroll limit: lines for limit.y and longest for limit.x. With no
// lines, lastLine is not compared.
struct ViewerCase {
  const char* what;
  std::string text;
  int lines, longest;
  std::string lastLine;
};

std::string NumberedLines(int count) {
  std::string text;
  // For 100000 the last line has 6 characters of "Zeile " and 6 digits, hence the longest length
  // of 12 in the table.
  for (int i = 1; i <= count; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
  return text;
}

TEST(TextViewerTest, ReadsEveryLineAndSetsTheScrollLimit) {
  const ViewerCase cases[] = {
      {"empty file", "", 0, 0, ""},
      {"CR LF lines", "eins\r\nzwei\r\n", 2, 4, "zwei"},
      {"empty lines are lines", "\r\n\r\nx\r\n", 3, 1, "x"},
      {"a last line without an end", "eins\r\nletzte", 2, 6, "letzte"},
      {"LF and CR ends", "a\nbb\rccc\n", 3, 3, "ccc"},
      {"a line of 300 characters is cut to 255", std::string(300, 'z') + "\r\n", 1, 255, std::string(255, 'z')},
      {"100,000 lines", NumberedLines(100000), 100000, 12, "Zeile 100000"},
  };
  const std::string path = testing_support::uniqueTempPath("viewer.txt");
  for (const ViewerCase& c : cases) {
    SCOPED_TRACE(c.what);
    program_test::WriteWholeFile(path, c.text);
    // The viewer is built after the file is written, since the constructor does the reading.
    TTextViewer viewer(TRect(1, 1, 78, 13), nullptr, nullptr, path);
    EXPECT_TRUE(viewer.valid(0));
    // A wrong count ends the test here, because the access to the last line below relies on it.
    ASSERT_EQ(viewer.lines.count(), c.lines);
    EXPECT_EQ(viewer.limit.x, c.longest);
    EXPECT_EQ(viewer.limit.y, c.lines);
    if (c.lines > 0) {
      EXPECT_EQ(*viewer.lines.at(c.lines - 1), c.lastLine);
    }
  }
  std::filesystem::remove(path);
}

TEST(TextWindowsTest, TheLessonTextLiesBesideTheBarFileWithTheExtensionLes) {
  // Only a dot behind the last separator starts an extension: the one in "ALT.V1" stays and .les
  // is appended, while "ROCK.A.TKT" loses just its last part.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\DRUMS\\LESSON2.TKT", "C:\\DRUMS\\LESSON2.les"},
      {"LESSONS/ROCK.TKT", "LESSONS/ROCK.les"},
      {"ALT.V1/ROCK", "ALT.V1/ROCK.les"},
      {"ROCK.A.TKT", "ROCK.A.les"},
  };
  for (const auto& [barFile, lesson] : cases) EXPECT_EQ(LessonTextName(barFile), lesson) << barFile;
  // The name would have 94 characters with .les and is cut to 79.
  EXPECT_EQ(LessonTextName(std::string(90, 'a') + ".TKT").size(), 79u);
}

}  // namespace
