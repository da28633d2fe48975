#pragma once
// Message boxes: a modal grey dialog with a title by kind, a text (line breaks with '\n',
// long lines wrapped at words) and buttons. The result is the command of the button pressed
// (cmYes, cmNo, cmOK, cmCancel), cmCancel also for Esc or the close icon. The first button has
// the focus and is the default (Enter).

#include <cstdint>
#include <string_view>

#include "tv/trect.h"

// kind (one of them)
inline constexpr std::uint16_t mfWarning = 0x0000;       // "Warnung"
inline constexpr std::uint16_t mfError = 0x0001;         // "Fehler"
inline constexpr std::uint16_t mfInformation = 0x0002;   // "Information"
inline constexpr std::uint16_t mfConfirmation = 0x0003;  // "Bestätigung"
// buttons (any of them, in this order)
inline constexpr std::uint16_t mfYesButton = 0x0100;     // "~J~a", cmYes
inline constexpr std::uint16_t mfNoButton = 0x0200;      // "~N~ein", cmNo
inline constexpr std::uint16_t mfOKButton = 0x0400;      // "O~K~", cmOK
inline constexpr std::uint16_t mfCancelButton = 0x0800;  // "Abbruch", cmCancel
inline constexpr std::uint16_t mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
inline constexpr std::uint16_t mfOKCancel = mfOKButton | mfCancelButton;

// A box of 40 x 9 cells centred on the desktop; a text longer than its four lines makes it
// taller, then wider, up to the desktop's size, so that the whole text shows.
std::uint16_t messageBox(std::string_view text, std::uint16_t options);
std::uint16_t messageBoxRect(const TRect& bounds, std::string_view text, std::uint16_t options);
