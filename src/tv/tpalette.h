#pragma once
// TPalette: a view's colour table. Entry i (from 1) of a view's palette is an index into its
// owner's palette, and so on up to the application, whose palette holds the attributes
// (TView::mapColor). A view without a palette (an empty one) passes its indexes to its owner
// unchanged. A palette is a view of bytes that outlive it: a string literal or a member.

#include <cstddef>
#include <cstdint>
#include <string_view>

class TPalette {
 public:
  constexpr TPalette() = default;
  constexpr TPalette(std::string_view entries) : entries_(entries) {}

  // Entry i, counted from 1.
  constexpr std::uint8_t operator[](int i) const { return static_cast<std::uint8_t>(entries_[static_cast<std::size_t>(i - 1)]); }
  constexpr int size() const { return static_cast<int>(entries_.size()); }
  constexpr bool empty() const { return entries_.empty(); }

 private:
  std::string_view entries_;
};

// A palette literal with its every byte, zeros included.
template <std::size_t N>
constexpr std::string_view paletteBytes(const char (&bytes)[N]) {
  return std::string_view(bytes, N - 1);
}

// The application's palettes, one for each kind of screen (TProgram::appPalette). Their
// entries, from 1: desktop background (1); menus and status line (2-7: normal, disabled,
// shortcut, selected, selected disabled, selected shortcut); blue window (8-15), cyan window
// (16-23), grey window (24-31): frame passive, frame active, frame icon, scroll bar page,
// scroll bar controls, scroller normal, scroller selected, reserved; grey dialog (32-63), blue
// dialog (64-95), cyan dialog (96-127), each laid out as cpGrayDialog below.
inline constexpr std::string_view cpAppColor = paletteBytes(
    "\x71\x70\x78\x74\x20\x28\x24\x17\x1F\x1A\x31\x31\x1E\x71\x1F"
    "\x37\x3F\x3A\x13\x13\x3E\x21\x3F\x70\x7F\x7A\x13\x13\x70\x7F\x7E"
    "\x70\x7F\x7A\x13\x13\x70\x70\x7F\x7E\x20\x2B\x2F\x78\x2E\x70\x30"
    "\x3F\x3E\x1F\x2F\x1A\x20\x72\x31\x31\x30\x2F\x3E\x31\x13\x38\x00"
    "\x17\x1F\x1A\x71\x71\x1E\x17\x1F\x1E\x20\x2B\x2F\x78\x2E\x10\x30"
    "\x3F\x3E\x70\x2F\x7A\x20\x12\x31\x31\x30\x2F\x3E\x31\x13\x38\x00"
    "\x37\x3F\x3A\x13\x13\x3E\x30\x3F\x3E\x20\x2B\x2F\x78\x2E\x30\x70"
    "\x7F\x7E\x1F\x2F\x1A\x20\x32\x31\x71\x70\x2F\x7E\x71\x13\x38\x00");
// Black-and-white screens (grey shades): normal light grey on black, highlights bright,
// selections inverse.
extern const std::string_view cpAppBlackWhite;  // 127 entries like cpAppColor
// Monochrome screens: as black and white, with inverse for what is disabled in menus.
extern const std::string_view cpAppMonochrome;

// Views' palettes: indexes into their owner's.
inline constexpr std::string_view cpBackground = paletteBytes("\x01");
inline constexpr std::string_view cpMenuView = paletteBytes("\x02\x03\x04\x05\x06\x07");
inline constexpr std::string_view cpStatusLine = paletteBytes("\x02\x03\x04\x05\x06\x07");
inline constexpr std::string_view cpBlueWindow = paletteBytes("\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F");
inline constexpr std::string_view cpCyanWindow = paletteBytes("\x10\x11\x12\x13\x14\x15\x16\x17");
inline constexpr std::string_view cpGrayWindow = paletteBytes("\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F");
// A frame in its window: passive frame, passive title, active frame, active title, icons.
inline constexpr std::string_view cpFrame = paletteBytes("\x01\x01\x02\x02\x03");
// A dialog's 32 entries: 1 frame passive, 2 frame active, 3 frame icon, 4 scroll bar page,
// 5 scroll bar controls, 6 static text, 7 label normal, 8 label selected, 9 label shortcut,
// 10 button normal, 11 button default, 12 button selected, 13 button disabled, 14 button
// shortcut, 15 button shadow, 16 cluster normal, 17 cluster selected, 18 cluster shortcut,
// 19 input line normal, 20 input line selected, 21 input line arrows, 22 history arrow,
// 23 history sides, 24 history window scroll bar page, 25 its controls, 26 list viewer normal,
// 27 list viewer focused, 28 list viewer selected, 29 list viewer divider, 30 info pane,
// 31 cluster disabled, 32 reserved.
inline constexpr std::string_view cpGrayDialog = paletteBytes(
    "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"
    "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F");
inline constexpr std::string_view cpBlueDialog = paletteBytes(
    "\x40\x41\x42\x43\x44\x45\x46\x47\x48\x49\x4A\x4B\x4C\x4D\x4E\x4F"
    "\x50\x51\x52\x53\x54\x55\x56\x57\x58\x59\x5A\x5B\x5C\x5D\x5E\x5F");
inline constexpr std::string_view cpCyanDialog = paletteBytes(
    "\x60\x61\x62\x63\x64\x65\x66\x67\x68\x69\x6A\x6B\x6C\x6D\x6E\x6F"
    "\x70\x71\x72\x73\x74\x75\x76\x77\x78\x79\x7A\x7B\x7C\x7D\x7E\x7F");

// The attribute of a colour index that a palette does not have (a programming error shows).
inline constexpr std::uint8_t errorAttr = 0xCF;
