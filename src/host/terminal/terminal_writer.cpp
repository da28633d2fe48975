/*
 * Turns a grid of PC cells into escape sequences by comparing it with a memory of what the
 * terminal shows: cells, cursor position, colours and cursor visibility. update() walks the grid
 * and appends to the caller's string through moveTo and setColours, which add nothing when the
 * terminal is already in the wanted state. Nothing is sent from here, so the memory is right only
 * if the caller sends the appended bytes completely and in order. setLayout and showLine void it
 * through fullRedraw_, which the next update acts on and clears.
 */
#include "host/terminal/terminal_writer.h"

#include <algorithm>
#include <array>

#include "text/cp437.h"

namespace host {
namespace {

// The UTF-8 text of each CP437 character as the screen shows it, the glyphs below 32 included.
const std::array<std::string, 256>& glyphs() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int c = 0; c < 256; ++c) t[c] = cp437::toUtf8(std::string(1, static_cast<char>(c)), true);
    return t;
  }();
  return table;
}

void appendNumber(int n, std::string& out) { out += std::to_string(n); }

}  // namespace

void TerminalWriter::setLayout(int terminalColumns, int terminalRows, int originColumn, int originRow) {
  terminalColumns_ = terminalColumns;
  terminalRows_ = terminalRows;
  originColumn_ = originColumn;
  originRow_ = originRow;
  fullRedraw_ = true;
}

// Counts from 0, while the sequence counts from 1 and names the row first: column 4, row 2 gives
// ESC [3;5H. An unknown position, -1, matches no real cell and so forces the move.
void TerminalWriter::moveTo(int column, int row, std::string& out) {
  if (column == column_ && row == row_) return;
  out += "\x1b[";
  appendNumber(row + 1, out);
  out += ';';
  appendNumber(column + 1, out);
  out += 'H';
  column_ = column;
  row_ = row;
}

void TerminalWriter::appendColour(const Rgb& c, bool background, std::string& out) const {
  switch (depth_) {
    case ColorDepth::TrueColor:
      out += background ? "48;2;" : "38;2;";
      appendNumber(c.red, out);
      out += ';';
      appendNumber(c.green, out);
      out += ';';
      appendNumber(c.blue, out);
      return;
    case ColorDepth::Xterm256:
      out += background ? "48;5;" : "38;5;";
      appendNumber(nearestXterm256(c), out);
      return;
    case ColorDepth::Ansi16: {
      const int n = nearestAnsi16(c);
      // Foreground 12 gives 90 + 4 = 94, background 3 gives 40 + 3 = 43.
      appendNumber((n < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + n % 8, out);
      return;
    }
    case ColorDepth::Ansi8: {  // bright foregrounds through bold; backgrounds lose their brightness
      const int n = nearestAnsi16(c);
      if (!background && n >= 8) out += "1;";
      appendNumber((background ? 40 : 30) + n % 8, out);
      return;
    }
  }
}

void TerminalWriter::setColours(const Rgb& foreground, const Rgb& background, std::string& out) {
  if (coloursKnown_ && foreground == foreground_ && background == background_) return;
  // The 0 clears the bold that Ansi8 adds for a bright foreground, which would otherwise stay on
  // for a dark one. It resets both colours too, so both are sent even when only one changed.
  out += "\x1b[0;";
  appendColour(foreground, false, out);
  out += ';';
  appendColour(background, true, out);
  out += 'm';
  foreground_ = foreground;
  background_ = background;
  coloursKnown_ = true;
}

void TerminalWriter::update(const TerminalCells& cells, const TerminalCursor& cursor, std::string& out) {
  if (fullRedraw_) {
    out += "\x1b[0m\x1b[2J";  // what lies outside the PC screen stays blank
    coloursKnown_ = false;
    column_ = row_ = -1;
  }
  for (int row = 0; row < ScreenFrame::kRows; ++row) {
    const int terminalRow = originRow_ + row;
    if (terminalRow >= terminalRows_) break;
    bool rowWritten = false;
    for (int column = 0; column < ScreenFrame::kColumns; ++column) {
      const int terminalColumn = originColumn_ + column;
      if (terminalColumn >= terminalColumns_) break;
      const TerminalCell& cell = cells[row * ScreenFrame::kColumns + column];
      TerminalCell& shown = shown_[row * ScreenFrame::kColumns + column];
      if (!fullRedraw_ && cell == shown) continue;
      moveTo(terminalColumn, terminalRow, out);
      setColours(cell.foreground, cell.background, out);
      out += glyphs()[cell.character];
      // Follows the terminal's own advance: if cells 10, 11 and 14 changed, 11 needs no move but
      // 14 does.
      ++column_;
      shown = cell;
      rowWritten = true;
    }
    if (rowWritten) column_ = -1;  // after a line's last column terminals differ in where the cursor is
  }
  fullRedraw_ = false;
  const int cursorColumn = originColumn_ + cursor.column, cursorRow = originRow_ + cursor.row;
  const bool showCursor = cursor.visible && cursorColumn < terminalColumns_ && cursorRow < terminalRows_;
  if (showCursor) {
    // Drawing has moved the cursor, so it is put in place before it is made visible.
    moveTo(cursorColumn, cursorRow, out);
    if (!cursorShown_) out += "\x1b[?25h";
  } else if (cursorShown_) {
    out += "\x1b[?25l";
  }
  cursorShown_ = showCursor;
}

void TerminalWriter::showLine(const std::string& line, std::string& out) {
  out += "\x1b[0m\x1b[2J\x1b[?25l";
  std::size_t characters = 0, cut = 0;
  for (; cut < line.size(); ++cut) {
    // Only a character's first byte is counted, so the cut falls between characters and never
    // splits a UTF-8 sequence.
    if ((static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) continue;  // inside a character
    if (characters == static_cast<std::size_t>(terminalColumns_)) break;
    ++characters;
  }
  // 11 characters on 80 columns start at column 34; a line as wide as the terminal starts at 0.
  const int column = std::max(0, (terminalColumns_ - static_cast<int>(characters)) / 2);
  column_ = row_ = -1;
  moveTo(column, std::max(0, (terminalRows_ - 1) / 2), out);
  out.append(line, 0, cut);
  column_ = row_ = -1;
  coloursKnown_ = false;
  cursorShown_ = false;
  fullRedraw_ = true;
}

}  // namespace host
