// Writing the PC screen's cells to the terminal: only changes, at the origin, clipped, cursor.

#include <gtest/gtest.h>

#include <string>

#include "host/terminal/terminal_writer.h"

namespace {

using host::ColorDepth;
using host::Rgb;
using host::TerminalCells;
using host::TerminalCursor;
using host::TerminalWriter;

// Checks the exact bytes that TerminalWriter appends for a grid of cells and a cursor. The writer
// remembers what it last wrote: its first update and the one after a new layout draw everything,
// others only the differences. Tests therefore clear the output between updates and often make a
// first one just to get the full drawing out of the way.
TerminalCells blankCells() {
  TerminalCells cells;
  cells.fill({' ', Rgb{170, 170, 170}, Rgb{0, 0, 0}});
  return cells;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(TerminalWriterTest, FirstUpdateDrawsAllThenOnlyWhatChanged) {
  TerminalWriter writer(ColorDepth::Xterm256);
  TerminalCells cells = blankCells();
  std::string out;
  writer.update(cells, {}, out);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  // Exact because the escape sequences themselves contain no spaces.
  EXPECT_EQ(count(out, " "), 80u * 25u);
  out.clear();
  writer.update(cells, {}, out);
  EXPECT_EQ(out, "");
  cells[3 * 80 + 5] = {0xB2, Rgb{255, 255, 85}, Rgb{0, 0, 170}};
  writer.update(cells, {}, out);
  // Yellow is 16 + 36 * 5 + 6 * 5 + 1 = 227 in the colour cube, blue 16 + 3 = 19.
  EXPECT_EQ(out, "\x1b[4;6H\x1b[0;38;5;227;48;5;19m\xe2\x96\x93");
}

TEST(TerminalWriterTest, Cp437CharactersShowAsUnicodeGlyphsBelow32Included) {
  const std::pair<std::uint8_t, std::string> cases[] = {
      {'A', "A"},           {0x00, " "},          {0x0E, "\u266B"}, {0x10, "\u25BA"}, {0x18, "\u2191"},
      {0x19, "\u2193"},     {0x7F, "\u2302"},     {0x84, "\u00E4"}, {0xE1, "\u00DF"}, {0xC4, "\u2500"},
      {0xDB, "\u2588"},     {0xDF, "\u2580"},
  };
  for (const auto& [character, glyph] : cases) {
    TerminalWriter writer(ColorDepth::Xterm256);
    TerminalCells cells = blankCells();
    std::string out;
    writer.update(cells, {}, out);
    out.clear();
    cells[0].character = character;
    writer.update(cells, {}, out);
    // Character 0 is written although it looks like the space before it: codes are compared, not
    // glyphs. The colours are still in force and not repeated.
    EXPECT_EQ(out, "\x1b[1;1H" + glyph) << int(character);
  }
}

TEST(TerminalWriterTest, TheScreenSitsAtItsOriginAndIsCutAtTheTerminalsEdge) {
  TerminalWriter writer(ColorDepth::TrueColor);
  // Columns 0-39 and rows 0-9 fit, so B and D sit on the last visible ones, C and E just outside.
  writer.setLayout(40, 10, 0, 0);
  TerminalCells cells = blankCells();
  cells[0].character = 'A';
  cells[39].character = 'B';
  cells[40].character = 'C';
  cells[9 * 80].character = 'D';
  cells[10 * 80].character = 'E';
  std::string out;
  writer.update(cells, {}, out);
  EXPECT_EQ(count(out, " ") + 3, 40u * 10u);  // A, B and D are inside
  EXPECT_NE(out.find("38;2;170;170;170;48;2;0;0;0m"), std::string::npos);
  EXPECT_EQ(out.find('C'), std::string::npos);
  EXPECT_EQ(out.find('E'), std::string::npos);
  writer.setLayout(100, 30, 10, 2);
  out.clear();
  writer.update(cells, {}, out);
  // The clear sequence is 4 bytes long, so the move to the origin follows it directly.
  EXPECT_EQ(out.find("\x1b[3;11H"), out.find("\x1b[2J") + 4);
  EXPECT_NE(out.find('E'), std::string::npos);
}

TEST(TerminalWriterTest, TheCursorShowsWhereTheBiosPutItWhileVisible) {
  TerminalWriter writer(ColorDepth::Ansi16);
  writer.setLayout(100, 30, 10, 2);
  TerminalCells cells = blankCells();
  std::string out;
  writer.update(cells, TerminalCursor{4, 7, true}, out);
  // Row 7 + 2 + 1 = 10, column 4 + 10 + 1 = 15; the two sequences take 8 + 6 = 14 bytes.
  EXPECT_EQ(out.substr(out.size() - 14), "\x1b[10;15H\x1b[?25h");
  out.clear();
  writer.update(cells, TerminalCursor{4, 7, true}, out);
  EXPECT_EQ(out, "");
  writer.update(cells, TerminalCursor{4, 7, false}, out);
  EXPECT_EQ(out, "\x1b[?25l");
}

TEST(TerminalWriterTest, SixteenAndEightColourTerminalsGetTheNearestAnsiColours) {
  TerminalCells cells = blankCells();
  cells[0] = {'x', Rgb{255, 255, 85}, Rgb{85, 85, 255}};
  std::string sixteen, eight;
  TerminalWriter(ColorDepth::Ansi16).update(cells, {}, sixteen);
  TerminalWriter(ColorDepth::Ansi8).update(cells, {}, eight);
  EXPECT_NE(sixteen.find("\x1b[0;93;104mx"), std::string::npos);
  // With eight colours, bold stands in for the bright foreground, and the background loses its
  // brightness: 104 becomes 44.
  EXPECT_NE(eight.find("\x1b[0;1;33;44mx"), std::string::npos);
}

}  // namespace
