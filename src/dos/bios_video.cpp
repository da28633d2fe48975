#include "dos/bios_video.h"

#include <cstring>

#include "devices/device_access.h"

namespace dos {
namespace {

struct VideoState {
  std::uint8_t mode = 3;
  int column = 0, row = 0;
  bool cursorVisible = true;
};
VideoState state;

constexpr std::uint8_t kLightGrey = 0x07;

}  // namespace

std::uint8_t* TextVideoMemory() {
  pc::Machine& machine = devices::TheMachine();
  return machine.memory().at(kTextVideoAddress);
}

void ClearScreen() {
  std::uint8_t* cells = TextVideoMemory();
  for (int i = 0; i < kTextColumns * kTextRows; ++i) {
    cells[2 * i] = ' ';
    cells[2 * i + 1] = kLightGrey;
  }
  SetCursorPosition(0, 0);
}

void SetVideoMode(std::uint8_t mode) {
  state.mode = mode;
  if (mode == 3) {
    ClearScreen();
    state.cursorVisible = true;
  } else {
    std::memset(devices::TheMachine().memory().at(kGraphicsVideoAddress), 0, 320 * 200);
  }
}

std::uint8_t VideoMode() { return state.mode; }

void SetCursorPosition(int column, int row) {
  state.column = column;
  state.row = row;
}

void GetCursorPosition(int& column, int& row) {
  column = state.column;
  row = state.row;
}

void SetCursorVisible(bool visible) { state.cursorVisible = visible; }
bool CursorVisible() { return state.cursorVisible; }

void WriteTeletype(char c) {
  std::uint8_t* cells = TextVideoMemory();
  switch (c) {
    case '\r':
      state.column = 0;
      return;
    case '\n':
      ++state.row;
      break;
    case '\b':
      if (state.column > 0) --state.column;
      return;
    case '\a':
      return;
    default:
      cells[2 * (state.row * kTextColumns + state.column)] = static_cast<std::uint8_t>(c);
      if (++state.column == kTextColumns) {
        state.column = 0;
        ++state.row;
      }
  }
  if (state.row == kTextRows) {  // scroll up one line, the new one blank
    std::memmove(cells, cells + 2 * kTextColumns, 2 * kTextColumns * (kTextRows - 1));
    for (int i = 0; i < kTextColumns; ++i) {
      cells[2 * ((kTextRows - 1) * kTextColumns + i)] = ' ';
      cells[2 * ((kTextRows - 1) * kTextColumns + i) + 1] = kLightGrey;
    }
    state.row = kTextRows - 1;
  }
}

}  // namespace dos
