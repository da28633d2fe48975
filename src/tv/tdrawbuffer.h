#pragma once
// TDrawBuffer: one line of screen cells that a view fills before writing it (writeLine,
// writeBuf). A cell is the CP437 character in the low byte and the attribute in the high byte,
// as in video memory. Every move is cut at the buffer's end; an attribute of 0 keeps the
// cells' attributes. Texts are CP437 bytes.

#include <array>
#include <cstdint>
#include <string_view>

class TDrawBuffer {
 public:
  static constexpr int kMaxWidth = 256;

  // count copies of c from indent on.
  void moveChar(int indent, char c, std::uint8_t attr, int count);
  // The text from indent on; returns the number of cells written.
  int moveStr(int indent, std::string_view str, std::uint8_t attr);
  // The text with its ~hot~ parts in the high byte of attrs, the rest in the low byte; the
  // tildes are not shown. Returns the number of cells written.
  int moveCStr(int indent, std::string_view str, std::uint16_t attrs);
  // count characters of source (fewer if it is shorter) from indent on.
  void moveBuf(int indent, std::string_view source, std::uint8_t attr, int count);
  void putAttribute(int indent, std::uint8_t attr);
  void putChar(int indent, char c);

  std::uint16_t operator[](int i) const { return cells_[static_cast<std::size_t>(i)]; }
  const std::uint16_t* data() const { return cells_.data(); }

 private:
  std::array<std::uint16_t, kMaxWidth> cells_{};
};

// Length of a text without its tildes.
int cstrlen(std::string_view text);
