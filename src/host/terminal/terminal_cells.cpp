/*
 * Turns a captured frame into terminal cells, writing every cell anew on each call. The frame's
 * mode decides whether a cell comes from a character and its attribute or from the mean colours of
 * two pixel blocks; either way the colours are looked up in the frame's own palette.
 */
#include "host/terminal/terminal_cells.h"

namespace host {
namespace {

constexpr std::uint8_t kUpperHalfBlock = 0xDF;
constexpr int kBlockWidth = ScreenFrame::kPixelWidth / ScreenFrame::kColumns;        // 4
constexpr int kBlockHeight = ScreenFrame::kPixelHeight / (2 * ScreenFrame::kRows);   // 4

Rgb entry(const ScreenFrame& frame, int index) {
  return fromDac(frame.palette[3 * index], frame.palette[3 * index + 1], frame.palette[3 * index + 2]);
}

// Averages the colours, not the indices, since neighbouring indices may stand for unrelated
// colours.
Rgb blockColour(const ScreenFrame& frame, int left, int top) {
  int red = 0, green = 0, blue = 0;
  for (int y = top; y < top + kBlockHeight; ++y) {
    for (int x = left; x < left + kBlockWidth; ++x) {
      const Rgb c = entry(frame, frame.pixels[y * ScreenFrame::kPixelWidth + x]);
      red += c.red;
      green += c.green;
      blue += c.blue;
    }
  }
  constexpr int n = kBlockWidth * kBlockHeight;
  // Adding n / 2 rounds to the nearest: a sum of 24 over 16 pixels gives 2, not 1.
  return {static_cast<std::uint8_t>((red + n / 2) / n), static_cast<std::uint8_t>((green + n / 2) / n),
          static_cast<std::uint8_t>((blue + n / 2) / n)};
}

}  // namespace

TerminalCell textCell(std::uint8_t character, std::uint8_t attribute, const ScreenFrame& frame) {
  // Attribute 0x1F gives foreground entry 15 and background entry 1.
  return {character, entry(frame, attribute & 0x0F), entry(frame, attribute >> 4)};
}

void renderCells(const ScreenFrame& frame, TerminalCells& cells) {
  for (int row = 0; row < ScreenFrame::kRows; ++row) {
    for (int column = 0; column < ScreenFrame::kColumns; ++column) {
      const int i = row * ScreenFrame::kColumns + column;
      if (frame.graphics) {
        cells[i] = {kUpperHalfBlock, blockColour(frame, column * kBlockWidth, 2 * row * kBlockHeight),
                    blockColour(frame, column * kBlockWidth, (2 * row + 1) * kBlockHeight)};
      } else {
        cells[i] = textCell(frame.text[2 * i], frame.text[2 * i + 1], frame);
      }
    }
  }
}

}  // namespace host
