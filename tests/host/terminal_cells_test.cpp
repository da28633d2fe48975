// The PC screen as terminal cells: attributes through the colour table, half blocks.

#include <gtest/gtest.h>

#include "host/terminal/terminal_cells.h"
#include "host/terminal/terminal_colors.h"

namespace {

using host::Rgb;
using host::ScreenFrame;

// The BIOS's 16 text colours in entries 0-15.
ScreenFrame textFrame() {
  ScreenFrame frame;
  constexpr std::uint8_t kColours[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63},  {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
  };
  for (int i = 0; i < 16; ++i) {
    for (int k = 0; k < 3; ++k) frame.palette[3 * i + k] = kColours[i][k];
  }
  return frame;
}

TEST(TerminalCellsTest, AttributesGoThroughTheColourTableAndBlinkBrightensTheBackground) {
  ScreenFrame frame = textFrame();
  const auto yellowOnBlue = host::textCell('x', 0x1E, frame);
  EXPECT_EQ(yellowOnBlue.foreground, (Rgb{255, 255, 85}));
  EXPECT_EQ(yellowOnBlue.background, (Rgb{0, 0, 170}));
  const auto blinking = host::textCell('x', 0x9F, frame);
  EXPECT_EQ(blinking.background, (Rgb{85, 85, 255}));  // light blue, not blue blinking
  frame.palette[3 * 14] = 31;  // a fade step on yellow's red
  EXPECT_EQ(host::textCell('x', 0x1E, frame).foreground, (Rgb{125, 255, 85}));
}

TEST(TerminalCellsTest, TextModeFillsEveryCellFromVideoMemory) {
  ScreenFrame frame = textFrame();
  frame.text[2 * (24 * 80 + 79)] = 0x19;
  frame.text[2 * (24 * 80 + 79) + 1] = 0x4F;
  host::TerminalCells cells;
  host::renderCells(frame, cells);
  EXPECT_EQ(cells[24 * 80 + 79].character, 0x19);
  EXPECT_EQ(cells[24 * 80 + 79].background, (Rgb{170, 0, 0}));
  EXPECT_EQ(cells[0].character, 0);
}

TEST(TerminalCellsTest, GraphicsModeShowsTwoMeanColouredBlocksPerCell) {
  ScreenFrame frame;
  frame.graphics = true;
  frame.palette[3 * 1] = 63;      // entry 1 red
  frame.palette[3 * 2 + 2] = 63;  // entry 2 blue
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) frame.pixels[y * 320 + x] = 1;  // the upper block of cell 0,0
  }
  for (int y = 4; y < 8; ++y) {
    for (int x = 0; x < 2; ++x) frame.pixels[y * 320 + x] = 2;  // half the lower block
  }
  host::TerminalCells cells;
  host::renderCells(frame, cells);
  EXPECT_EQ(cells[0].character, 0xDF);  // the upper half block
  EXPECT_EQ(cells[0].foreground, (Rgb{255, 0, 0}));
  EXPECT_EQ(cells[0].background, (Rgb{0, 0, 128}));
  EXPECT_EQ(cells[1].foreground, (Rgb{0, 0, 0}));
}

TEST(TerminalColorsTest, NearestColoursOfSmallerTerminals) {
  EXPECT_EQ(host::fromDac(63, 32, 0), (Rgb{255, 130, 0}));
  EXPECT_EQ(host::nearestXterm256({0, 0, 170}), 19);     // blue in the cube
  EXPECT_EQ(host::nearestXterm256({170, 170, 170}), 248);  // light grey on the grey ramp
  EXPECT_EQ(host::nearestXterm256({255, 255, 255}), 231);
  // The PC's order (blue 1, brown 6) onto the ANSI order (blue 4, brown 3).
  EXPECT_EQ(host::nearestAnsi16({0, 0, 170}), 4);
  EXPECT_EQ(host::nearestAnsi16({170, 85, 0}), 3);
  EXPECT_EQ(host::nearestAnsi16({255, 255, 85}), 11);
  EXPECT_EQ(host::nearestAnsi16({40, 40, 40}), 0);
}

}  // namespace
