/*
 * Provides BIOS-like screen output on the emulated VGA. Mode and cursor go through VgaAccess,
 * which holds the machine's lock, while characters and pixels are written directly into video
 * memory. The lock cannot be taken twice by one thread, so no function may call another that uses
 * VgaAccess while it still holds one itself.
 */
#include "dos/bios_video.h"

#include <algorithm>
#include <cstring>

#include "devices/device_access.h"
#include "pc/vga.h"

namespace dos {
namespace {

// The machine's VGA, with its bus lock held for as long as the access lives.
class VgaAccess {
 public:
  // Members are initialised in the order of their declaration, so the lock is held before the VGA
  // is looked up; reordering them would break that.
  VgaAccess() : machine_(devices::TheMachine()), guard_(machine_.lock()), vga_(*machine_.find<pc::Vga>()) {}
  pc::Vga* operator->() { return &vga_; }

 private:
  pc::Machine& machine_;
  std::unique_lock<std::mutex> guard_;
  pc::Vga& vga_;
};

// A cell is two bytes, the character and then its attribute, so column 3 of row 1 starts at byte 2
// * (kTextColumns + 3).
std::uint8_t* cell(std::uint8_t* screen, int column, int row) {
  return screen + 2 * (row * kTextColumns + column);
}

void blankLine(std::uint8_t* screen, int row, std::uint8_t attribute) {
  for (int column = 0; column < kTextColumns; ++column) {
    cell(screen, column, row)[0] = ' ';
    cell(screen, column, row)[1] = attribute;
  }
}

void scrollUp(std::uint8_t* screen, std::uint8_t attribute) {
  // Source and target overlap by all but one row, which memmove allows and memcpy does not.
  std::memmove(screen, cell(screen, 0, 1), 2 * kTextColumns * (kTextRows - 1));
  blankLine(screen, kTextRows - 1, attribute);
}

}  // namespace

std::uint8_t* TextVideoMemory() { return devices::TheMachine().memory().at(kTextVideoAddress); }
std::uint8_t* GraphicsVideoMemory() { return devices::TheMachine().memory().at(kGraphicsVideoAddress); }

void ClearScreen() {
  std::uint8_t* screen = TextVideoMemory();
  for (int row = 0; row < kTextRows; ++row) blankLine(screen, row, kLightGreyOnBlack);
  SetCursorPosition(0, 0);
}

void SetVideoMode(std::uint8_t mode) {
  // The temporary releases its lock at the end of this statement; ClearScreen below takes it again
  // for the cursor.
  VgaAccess()->setMode(mode);
  if (mode == pc::Vga::kGraphicsMode) {
    std::memset(GraphicsVideoMemory(), 0, kGraphicsWidth * kGraphicsHeight);
  } else {
    ClearScreen();
  }
}

std::uint8_t VideoMode() { return VgaAccess()->mode(); }

void SetCursorPosition(int column, int row) {
  VgaAccess()->setCursor(std::clamp(column, 0, kTextColumns - 1), std::clamp(row, 0, kTextRows - 1));
}

void GetCursorPosition(int& column, int& row) {
  // One access for both reads keeps column and row from the same moment.
  VgaAccess vga;
  column = vga->cursorColumn();
  row = vga->cursorRow();
}

void SetCursorVisible(bool visible) { VgaAccess()->setCursorVisible(visible); }
bool CursorVisible() { return VgaAccess()->cursorVisible(); }

// Fetches the cursor, applies one character and stores the cursor again. Printing replaces only
// the character byte, so the cell keeps its colour.
void WriteTeletype(char c) {
  int column, row;
  GetCursorPosition(column, row);
  std::uint8_t* screen = TextVideoMemory();
  switch (c) {
    case '\r':
      column = 0;
      break;
    case '\n':
      ++row;
      break;
    case '\b':
      // Backspace only moves left; it erases nothing and stops at column 0.
      if (column > 0) --column;
      break;
    case '\a':
      break;
    default:
      cell(screen, column, row)[0] = static_cast<std::uint8_t>(c);
      if (++column == kTextColumns) {
        column = 0;
        ++row;
      }
  }
  // One character moves the cursor down by one row at most, so testing for equality is enough.
  if (row == kTextRows) {
    row = kTextRows - 1;
    // The attribute is read before the scroll moves the rows, so the new bottom line takes the
    // colour found at the cursor's column in the old one.
    scrollUp(screen, cell(screen, std::min(column, kTextColumns - 1), row)[1]);
  }
  SetCursorPosition(column, row);
}

}  // namespace dos
