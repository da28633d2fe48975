#pragma once
// TEvent: what the framework hands to handleEvent(). Its kind (`what`) is one of the ev bits;
// keyboard events carry the PC's 16-bit key code (scan code high byte, character low byte, as
// the BIOS keyboard buffer holds it), mouse events the cell and buttons, commands and
// broadcasts a command number with an optional pointer or number. A handled event is cleared
// (TView::clearEvent), which makes it evNothing.

#include <cstdint>
#include <string_view>

#include "tv/tpoint.h"

// Event kinds.
inline constexpr std::uint16_t evNothing = 0x0000;
inline constexpr std::uint16_t evMouseDown = 0x0001;
inline constexpr std::uint16_t evMouseUp = 0x0002;
inline constexpr std::uint16_t evMouseMove = 0x0004;
inline constexpr std::uint16_t evMouseAuto = 0x0008;  // repeated while a button is held still
inline constexpr std::uint16_t evKeyDown = 0x0010;
inline constexpr std::uint16_t evCommand = 0x0100;
inline constexpr std::uint16_t evBroadcast = 0x0200;
// Masks.
inline constexpr std::uint16_t evMouse = 0x000F;
inline constexpr std::uint16_t evKeyboard = 0x0010;
inline constexpr std::uint16_t evMessage = 0xFF00;
inline constexpr std::uint16_t positionalEvents = evMouse;
inline constexpr std::uint16_t focusedEvents = evKeyboard | evCommand;

// Mouse buttons.
inline constexpr std::uint8_t mbLeftButton = 0x01;
inline constexpr std::uint8_t mbRightButton = 0x02;

// Key codes (scan code << 8 | character).
inline constexpr std::uint16_t kbNoKey = 0x0000;
inline constexpr std::uint16_t kbEsc = 0x011B;
inline constexpr std::uint16_t kbBack = 0x0E08;
inline constexpr std::uint16_t kbTab = 0x0F09;
inline constexpr std::uint16_t kbShiftTab = 0x0F00;
inline constexpr std::uint16_t kbEnter = 0x1C0D;
inline constexpr std::uint16_t kbCtrlEnter = 0x1C0A;
inline constexpr std::uint16_t kbSpace = 0x3920;
inline constexpr std::uint16_t kbF1 = 0x3B00;
inline constexpr std::uint16_t kbF2 = 0x3C00;
inline constexpr std::uint16_t kbF3 = 0x3D00;
inline constexpr std::uint16_t kbF4 = 0x3E00;
inline constexpr std::uint16_t kbF5 = 0x3F00;
inline constexpr std::uint16_t kbF6 = 0x4000;
inline constexpr std::uint16_t kbF7 = 0x4100;
inline constexpr std::uint16_t kbF8 = 0x4200;
inline constexpr std::uint16_t kbF9 = 0x4300;
inline constexpr std::uint16_t kbF10 = 0x4400;
inline constexpr std::uint16_t kbHome = 0x4700;
inline constexpr std::uint16_t kbUp = 0x4800;
inline constexpr std::uint16_t kbPgUp = 0x4900;
inline constexpr std::uint16_t kbGrayMinus = 0x4A2D;
inline constexpr std::uint16_t kbLeft = 0x4B00;
inline constexpr std::uint16_t kbRight = 0x4D00;
inline constexpr std::uint16_t kbGrayPlus = 0x4E2B;
inline constexpr std::uint16_t kbEnd = 0x4F00;
inline constexpr std::uint16_t kbDown = 0x5000;
inline constexpr std::uint16_t kbPgDn = 0x5100;
inline constexpr std::uint16_t kbIns = 0x5200;
inline constexpr std::uint16_t kbDel = 0x5300;
inline constexpr std::uint16_t kbCtrlLeft = 0x7300;
inline constexpr std::uint16_t kbCtrlRight = 0x7400;
inline constexpr std::uint16_t kbCtrlEnd = 0x7500;
inline constexpr std::uint16_t kbCtrlPgDn = 0x7600;
inline constexpr std::uint16_t kbCtrlHome = 0x7700;
inline constexpr std::uint16_t kbCtrlPgUp = 0x8400;
inline constexpr std::uint16_t kbAltF3 = 0x6A00;
// Alt with a letter: the letter's scan code, no character.
inline constexpr std::uint16_t kbAltQ = 0x1000;
inline constexpr std::uint16_t kbAltW = 0x1100;
inline constexpr std::uint16_t kbAltE = 0x1200;
inline constexpr std::uint16_t kbAltR = 0x1300;
inline constexpr std::uint16_t kbAltT = 0x1400;
inline constexpr std::uint16_t kbAltY = 0x1500;
inline constexpr std::uint16_t kbAltU = 0x1600;
inline constexpr std::uint16_t kbAltI = 0x1700;
inline constexpr std::uint16_t kbAltO = 0x1800;
inline constexpr std::uint16_t kbAltP = 0x1900;
inline constexpr std::uint16_t kbAltA = 0x1E00;
inline constexpr std::uint16_t kbAltS = 0x1F00;
inline constexpr std::uint16_t kbAltD = 0x2000;
inline constexpr std::uint16_t kbAltF = 0x2100;
inline constexpr std::uint16_t kbAltG = 0x2200;
inline constexpr std::uint16_t kbAltH = 0x2300;
inline constexpr std::uint16_t kbAltJ = 0x2400;
inline constexpr std::uint16_t kbAltK = 0x2500;
inline constexpr std::uint16_t kbAltL = 0x2600;
inline constexpr std::uint16_t kbAltZ = 0x2C00;
inline constexpr std::uint16_t kbAltX = 0x2D00;
inline constexpr std::uint16_t kbAltC = 0x2E00;
inline constexpr std::uint16_t kbAltV = 0x2F00;
inline constexpr std::uint16_t kbAltB = 0x3000;
inline constexpr std::uint16_t kbAltN = 0x3100;
inline constexpr std::uint16_t kbAltM = 0x3200;
// Alt with a digit of the main keyboard: Alt-1 0x7800 .. Alt-9 0x8000, Alt-0 0x8100.
inline constexpr std::uint16_t kbAlt1 = 0x7800;
inline constexpr std::uint16_t kbAlt0 = 0x8100;

struct TEvent {
  struct KeyDown {
    std::uint16_t keyCode = kbNoKey;
    constexpr std::uint8_t charCode() const { return static_cast<std::uint8_t>(keyCode & 0xFF); }
    constexpr std::uint8_t scanCode() const { return static_cast<std::uint8_t>(keyCode >> 8); }
  };
  struct Mouse {
    TPoint where;              // screen cell (views turn it local with makeLocal)
    std::uint8_t buttons = 0;  // mbLeftButton, mbRightButton after the event
    bool doubleClick = false;
  };
  struct Message {
    std::uint16_t command = 0;
    void* infoPtr = nullptr;  // the sender or a datum; the handler of a message() may answer here
    std::int32_t infoInt = 0;
  };

  std::uint16_t what = evNothing;
  KeyDown keyDown;
  Mouse mouse;
  Message message;
};

// A command event (evCommand) or a broadcast (evBroadcast) ready to hand on.
inline TEvent commandEvent(std::uint16_t command, void* infoPtr = nullptr) {
  TEvent e;
  e.what = evCommand;
  e.message.command = command;
  e.message.infoPtr = infoPtr;
  return e;
}
inline TEvent broadcastEvent(std::uint16_t command, void* infoPtr = nullptr) {
  TEvent e = commandEvent(command, infoPtr);
  e.what = evBroadcast;
  return e;
}

// The Alt key code of a letter or digit (getAltCode('X') == kbAltX); 0 where there is none.
std::uint16_t getAltCode(char c);
// The upper-case letter or digit of an Alt key code (getAltChar(kbAltX) == 'X'); 0 otherwise.
char getAltChar(std::uint16_t keyCode);
// The highlighted letter of a "~X~xx" text, upper case; 0 when it has none.
char hotKey(std::string_view text);
