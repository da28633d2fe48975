#pragma once
// Writes the PC screen's cells to a terminal as escape sequences and UTF-8 (CP437 shown as
// Unicode, the glyphs below 32 included): only the cells that differ
// from what the terminal shows, with colours in the terminal's depth, the PC screen placed at an
// origin inside the terminal (cells beyond the terminal's edge are left out), and the cursor.

#include <string>

#include "host/terminal/terminal_cells.h"
#include "host/terminal/terminal_colors.h"

namespace host {

struct TerminalCursor {
  int column = 0, row = 0;  // PC screen cell
  bool visible = false;
};

class TerminalWriter {
 public:
  explicit TerminalWriter(ColorDepth depth) : depth_(depth) {}

  // The terminal's size and where the PC screen's top left cell sits in it; the next update
  // clears the terminal and draws every cell.
  void setLayout(int terminalColumns, int terminalRows, int originColumn, int originRow);
  // Appends to `out` what turns the terminal's picture into `cells` and `cursor`.
  void update(const TerminalCells& cells, const TerminalCursor& cursor, std::string& out);
  // Appends what shows only `line` (UTF-8, one column a character), centred and cut to the
  // terminal's width, with the cursor hidden; the next update draws every cell again.
  void showLine(const std::string& line, std::string& out);

 private:
  void moveTo(int column, int row, std::string& out);
  void setColours(const Rgb& foreground, const Rgb& background, std::string& out);
  void appendColour(const Rgb& colour, bool background, std::string& out) const;

  const ColorDepth depth_;
  int terminalColumns_ = ScreenFrame::kColumns, terminalRows_ = ScreenFrame::kRows;
  int originColumn_ = 0, originRow_ = 0;
  bool fullRedraw_ = true;
  TerminalCells shown_{};
  bool coloursKnown_ = false;
  Rgb foreground_, background_;
  int column_ = -1, row_ = -1;  // where the terminal's cursor is, -1 when unknown
  bool cursorShown_ = false;
};

}  // namespace host
