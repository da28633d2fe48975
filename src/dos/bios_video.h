#pragma once
// The video BIOS services (INT 10h) the program uses, and direct access to video memory.
// Text mode 3: 80 x 25 cells at B800:0000, two bytes a cell: CP437 character, then attribute
// (low nibble foreground, high nibble background, bit 7 blink). Mode 0x13: 320 x 200 pixels,
// one colour table index a byte, at A000:0000. Mode, cursor and colour table live in the
// machine's VGA (pc/vga.h), where the host display reads them.

#include <cstdint>
#include <string_view>

namespace dos {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr std::uint32_t kTextVideoAddress = 0xB8000;
constexpr std::uint32_t kGraphicsVideoAddress = 0xA0000;
constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;
constexpr std::uint8_t kLightGreyOnBlack = 0x07;

// 3: 80 x 25 colour text, cleared, standard palette, cursor at 0,0 and shown; 0x13: 320 x 200,
// 256 colours, cleared to colour 0, standard palette, no cursor.
void SetVideoMode(std::uint8_t mode);
std::uint8_t VideoMode();

// The 4000 bytes of the text screen in emulated video memory.
std::uint8_t* TextVideoMemory();
// The 64000 bytes of the mode 0x13 screen in emulated video memory.
std::uint8_t* GraphicsVideoMemory();

// The cursor is kept inside the screen.
void SetCursorPosition(int column, int row);
void GetCursorPosition(int& column, int& row);
void SetCursorVisible(bool visible);
bool CursorVisible();

// Teletype output (INT 10h, function 0Eh): CR, LF and backspace move the cursor, the bell is
// silent; other bytes are written at the cursor, which advances and wraps. Past the last line the
// screen scrolls up one line; the new line is blank in the attribute of the cursor's cell.
// Characters take the attribute already in their cell (light grey after mode 3).
void WriteTeletype(char c);
// Clears the text screen to light grey on black and puts the cursor home.
void ClearScreen();

}  // namespace dos
