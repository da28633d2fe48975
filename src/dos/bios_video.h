#pragma once
// The video BIOS services (INT 10h) the program uses, and direct access to video memory.
// Text mode 3: 80 x 25 cells at B800:0000, two bytes a cell: CP437 character, then attribute
// (low nibble foreground, high nibble background, bit 7 blink).

#include <cstdint>
#include <string_view>

namespace dos {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr std::uint32_t kTextVideoAddress = 0xB8000;
constexpr std::uint32_t kGraphicsVideoAddress = 0xA0000;

// 3: 80 x 25 colour text, cleared, standard palette, cursor at 0,0; 0x13: 320 x 200, 256 colours.
void SetVideoMode(std::uint8_t mode);
std::uint8_t VideoMode();

// The 4000 bytes of the text screen in emulated video memory.
std::uint8_t* TextVideoMemory();

void SetCursorPosition(int column, int row);
void GetCursorPosition(int& column, int& row);
void SetCursorVisible(bool visible);
bool CursorVisible();

// Teletype output (INT 10h, function 0Eh): CR, LF, backspace and bell act; the screen scrolls
// up at its end. Characters take the attribute already in their cell (light grey after mode 3).
void WriteTeletype(char c);
// Clears the text screen to light grey on black and puts the cursor home.
void ClearScreen();

}  // namespace dos
