/*
 * Line input stores and echoes each accepted character together, so the string and the screen stay
 * in step.
 */
#include "dos/dos_console.h"

#include "dos/bios_keyboard.h"
#include "dos/bios_video.h"

namespace dos {
namespace {

constexpr char kReturn = '\r';
constexpr char kBackspace = '\b';

// Takes back the character before the cursor, also across the end of the line above.
void eraseLastCharacter() {
  int column, row;
  GetCursorPosition(column, row);
  if (column > 0) {
    --column;
  } else if (row > 0) {
    column = kTextColumns - 1;
    --row;
  }
  SetCursorPosition(column, row);
  // Written straight to video memory, so the cursor stays and the attribute is kept; from column 0
  // of row 5 this is byte 798.
  TextVideoMemory()[2 * (row * kTextColumns + column)] = ' ';
}

}  // namespace

void WriteText(std::string_view text) {
  for (char c : text) WriteTeletype(c);
}

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\r\n");
}

std::string ReadLine(std::size_t maxLength) {
  std::string line;
  for (;;) {
    const char c = static_cast<char>(ReadKey() & 0xFF);
    if (c == kReturn) break;
    if (c == kBackspace) {
      // Backspace on an empty line must not erase text printed before the input.
      if (!line.empty()) {
        line.pop_back();
        eraseLastCharacter();
      }
    } else if (static_cast<unsigned char>(c) >= 0x20 && line.size() < maxLength) {
      // The unsigned comparison admits CP437 bytes from 0x80 up even where char is signed.
      line.push_back(c);
      WriteTeletype(c);
    }
  }
  WriteText("\r\n");
  return line;
}

}  // namespace dos
