// DOS console: text lines and the line input that waits for Return.

#include <string>
#include <vector>

#include "dos/bios_keyboard.h"
#include "dos/bios_video.h"
#include "dos/dos_console.h"
#include "text/cp437.h"
#include "virtual_machine.h"

namespace {

using DosConsoleTest = VirtualMachineTest;

// Key words hold the scan code in the high byte and the character in the low byte; kF2's low byte
// is 0, so it carries no character.
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kBackspace = 0x0E08;
constexpr std::uint16_t kF2 = 0x3C00;

// Takes only 'a' to 'z', since c - 'a' indexes the table unchecked; 'a' gives 0x1E61.
std::uint16_t letter(char c) {
  constexpr std::uint8_t kScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  return static_cast<std::uint16_t>(kScan[c - 'a'] << 8 | static_cast<unsigned char>(c));
}

// Must return void for ASSERT_TRUE, which leaves only this helper on failure, not the calling
// test. Include kEnter before calling ReadLine, which waits for it.
void stuff(const std::vector<std::uint16_t>& keys) {
  for (auto key : keys) ASSERT_TRUE(dos::StuffKey(key));
}

TEST_F(DosConsoleTest, LinesAreWrittenOneBelowTheOther) {
  dos::SetVideoMode(3);
  dos::WriteLine(std::string(65, '='));
  dos::WriteLine();
  dos::WriteLine("Return drücken"_cp437);
  EXPECT_EQ(screenRow(0), std::string(65, '='));
  EXPECT_EQ(screenRow(1), "");
  EXPECT_EQ(screenRow(2), std::string("Return drücken"_cp437));
  // Column first, then row: the third line's end moves the cursor to row 3.
  EXPECT_EQ(cursorAt(), "0,3");
}

TEST_F(DosConsoleTest, LineInputEchoesTakesBackWithBackspaceAndEndsAtReturn) {
  dos::SetVideoMode(3);
  dos::WriteText("> ");
  stuff({letter('a'), letter('b'), kBackspace, kF2, letter('c'), 0x2884 /* ä */, kEnter, letter('z')});
  EXPECT_EQ(dos::ReadLine(), std::string("ac\x84"));
  EXPECT_EQ(screenRow(0), std::string("> ac\x84"));
  EXPECT_EQ(cursorAt(), "0,1");
  EXPECT_EQ(dos::ReadKey(), letter('z'));  // what follows Return stays for the next reader
}

TEST_F(DosConsoleTest, BackspaceAtTheStartDoesNothingAndTakesBackAcrossALineEnd) {
  dos::SetVideoMode(3);
  dos::WriteText(std::string(79, '.'));
  // The dots leave the cursor in column 79, so x fills row 0 and y wraps to row 1; two backspaces
  // remove both, and q takes x's cell.
  stuff({kBackspace, letter('x'), letter('y'), kBackspace, kBackspace, letter('q'), kEnter});
  EXPECT_EQ(dos::ReadLine(), "q");
  EXPECT_EQ(screenRow(0), std::string(79, '.') + "q");
  EXPECT_EQ(screenRow(1), "");
}

TEST_F(DosConsoleTest, CharactersPastTheMaximumAreIgnored) {
  // c exceeds the limit of 2 and is dropped, yet kEnter still ends the input.
  stuff({letter('a'), letter('b'), letter('c'), kEnter});
  EXPECT_EQ(dos::ReadLine(2), "ab");
}

}  // namespace
