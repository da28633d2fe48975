// The BIOS text screen: mode set, cursor, teletype output with wrapping and scrolling.

#include <string>

#include "dos/bios_video.h"
#include "virtual_machine.h"

namespace {

using BiosVideoTest = VirtualMachineTest;

void writeString(const std::string& text) {
  for (char c : text) dos::WriteTeletype(c);
}

TEST_F(BiosVideoTest, ModeThreeClearsToLightGreyAndShowsTheCursorHome) {
  // Text, colour, cursor position and visibility are all changed first, so that each expectation
  // below depends on the mode set.
  std::uint8_t* screen = dos::TextVideoMemory();
  screen[0] = 'X';
  screen[1] = 0x1F;
  dos::SetCursorPosition(10, 5);
  dos::SetCursorVisible(false);
  dos::SetVideoMode(3);
  EXPECT_EQ(dos::VideoMode(), 3);
  EXPECT_EQ(screen[0], ' ');
  EXPECT_EQ(screen[1], 0x07);
  // The last attribute byte of the screen: 80 * 25 cells of 2 bytes end at 3999.
  EXPECT_EQ(screen[3999], 0x07);
  EXPECT_EQ(cursorAt(), "0,0");
  EXPECT_TRUE(dos::CursorVisible());
}

TEST_F(BiosVideoTest, ModeThirteenClearsThePixels) {
  dos::GraphicsVideoMemory()[12345] = 7;
  dos::SetVideoMode(0x13);
  EXPECT_EQ(dos::VideoMode(), 0x13);
  EXPECT_EQ(dos::GraphicsVideoMemory()[12345], 0);
}

TEST_F(BiosVideoTest, TeletypeWritesAdvancesAndActsOnControlCharacters) {
  dos::SetVideoMode(3);
  // CR returns to column 0, where W replaces H. LF goes to row 1 at column 1, backspace to column
  // 0, x advances to 1 again, and BEL leaves no character.
  writeString("Hallo\rW\n\bx\a");
  EXPECT_EQ(screenRow(0), "Wallo");
  EXPECT_EQ(screenRow(1), "x");  // LF keeps the column, backspace goes back one
  EXPECT_EQ(cursorAt(), "1,1");
}

TEST_F(BiosVideoTest, TeletypeWrapsAtTheEndOfALine) {
  dos::SetVideoMode(3);
  writeString(std::string(80, 'a') + "b");
  EXPECT_EQ(screenRow(0), std::string(80, 'a'));
  EXPECT_EQ(screenRow(1), "b");
}

TEST_F(BiosVideoTest, TeletypeScrollsUpPastTheLastLine) {
  dos::SetVideoMode(3);
  dos::TextVideoMemory()[2 * (24 * 80) + 1] = 0x1E;  // the attribute at the cursor's cell
  // Only the 25th line end scrolls, so just "Zeile 0" is lost and row 24 becomes blank. That new
  // row takes the attribute from the cursor's cell, 0x1E, where a fixed 0x07 would fail the check
  // below.
  for (int line = 0; line < 25; ++line) writeString("Zeile " + std::to_string(line) + "\r\n");
  EXPECT_EQ(screenRow(0), "Zeile 1");
  EXPECT_EQ(screenRow(23), "Zeile 24");
  EXPECT_EQ(screenRow(24), "");
  EXPECT_EQ(dos::TextVideoMemory()[2 * (24 * 80) + 1], 0x1E);
  EXPECT_EQ(cursorAt(), "0,24");
}

TEST_F(BiosVideoTest, CursorStaysInsideTheScreen) {
  // Each coordinate is limited on its own: 100 becomes 79 and -3 becomes 0.
  dos::SetCursorPosition(100, -3);
  EXPECT_EQ(cursorAt(), "79,0");
}

}  // namespace
