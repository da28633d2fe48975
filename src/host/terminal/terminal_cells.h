#pragma once
// The PC screen as terminal cells: what each of the 80 x 25 cells shows.
//
// Text mode: the CP437 character (shown as Unicode by the writer), the attribute's low
// nibble as foreground and its high nibble as background through the colour table, so the blink
// bit shows as a bright background. Mode 0x13: each cell shows two stacked blocks of 4 x 4
// pixels as an upper half block (CP437 0xDF), the foreground the upper block's mean colour, the
// background the lower's.

#include <array>

#include "host/terminal/screen_frame.h"
#include "host/terminal/terminal_colors.h"

namespace host {

struct TerminalCell {
  std::uint8_t character = ' ';  // CP437
  Rgb foreground, background;
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

using TerminalCells = std::array<TerminalCell, ScreenFrame::kColumns * ScreenFrame::kRows>;

TerminalCell textCell(std::uint8_t character, std::uint8_t attribute, const ScreenFrame& frame);
void renderCells(const ScreenFrame& frame, TerminalCells& cells);

}  // namespace host
