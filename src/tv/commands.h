#pragma once
// The framework's command numbers. Commands are 16-bit numbers; 0-255 can be disabled
// (TView::disableCommands), higher ones are always enabled. The program's own commands lie above
// the framework's (100 on); the broadcast numbers below are only ever sent as evBroadcast.

#include <cstdint>

// Commands.
inline constexpr std::uint16_t cmValid = 0;  // asked of a view through valid() before it is used
inline constexpr std::uint16_t cmQuit = 1;
inline constexpr std::uint16_t cmError = 2;
inline constexpr std::uint16_t cmMenu = 3;
inline constexpr std::uint16_t cmClose = 4;
inline constexpr std::uint16_t cmZoom = 5;
inline constexpr std::uint16_t cmResize = 6;
inline constexpr std::uint16_t cmNext = 7;
inline constexpr std::uint16_t cmPrev = 8;
inline constexpr std::uint16_t cmHelp = 9;
// Dialog commands.
inline constexpr std::uint16_t cmOK = 10;
inline constexpr std::uint16_t cmCancel = 11;
inline constexpr std::uint16_t cmYes = 12;
inline constexpr std::uint16_t cmNo = 13;
inline constexpr std::uint16_t cmDefault = 14;  // broadcast on Enter: the default button presses itself
// Desktop commands.
inline constexpr std::uint16_t cmCut = 20;
inline constexpr std::uint16_t cmCopy = 21;
inline constexpr std::uint16_t cmPaste = 22;
inline constexpr std::uint16_t cmUndo = 23;
inline constexpr std::uint16_t cmClear = 24;
inline constexpr std::uint16_t cmTile = 25;
inline constexpr std::uint16_t cmCascade = 26;

// Broadcasts.
inline constexpr std::uint16_t cmReceivedFocus = 50;      // infoPtr: the view that got the focus
inline constexpr std::uint16_t cmReleasedFocus = 51;      // infoPtr: the view that lost it
inline constexpr std::uint16_t cmCommandSetChanged = 52;  // sent from idle() after a change
inline constexpr std::uint16_t cmScrollBarChanged = 53;   // infoPtr: the scroll bar
inline constexpr std::uint16_t cmScrollBarClicked = 54;   // infoPtr: the scroll bar
inline constexpr std::uint16_t cmSelectWindowNum = 55;    // infoInt: the window number (Alt-1..9)
inline constexpr std::uint16_t cmListItemSelected = 56;   // infoPtr: the list viewer
inline constexpr std::uint16_t cmRecordHistory = 60;      // input lines add their text to their history
inline constexpr std::uint16_t cmGrabDefault = 61;        // infoPtr: the button taking the default role
inline constexpr std::uint16_t cmReleaseDefault = 62;     // infoPtr: the button giving it back

// Help contexts.
inline constexpr std::uint16_t hcNoContext = 0;
inline constexpr std::uint16_t hcDragging = 1;
