/*
 * Fills a line of cells, clipping at both ends. The move functions change the character and
 * attribute halves of a cell separately through withChar() and withAttr(), which is how an
 * attribute of 0 can leave the old colour in place.
 */
#include "tv/tdrawbuffer.h"

#include <algorithm>

namespace {

std::uint16_t withChar(std::uint16_t cell, char c) {
  // Without the cast to unsigned char, a signed char above 127 would extend its sign into the
  // attribute byte.
  return static_cast<std::uint16_t>((cell & 0xFF00) | static_cast<unsigned char>(c));
}
std::uint16_t withAttr(std::uint16_t cell, std::uint8_t attr) {
  return static_cast<std::uint16_t>((cell & 0x00FF) | (attr << 8));
}

}  // namespace

void TDrawBuffer::moveChar(int indent, char c, std::uint8_t attr, int count) {
  const int end = std::min(indent + count, kMaxWidth);
  // Indent -2 with count 5 fills cells 0 to 2. A c of 0 changes attributes alone.
  for (int i = std::max(indent, 0); i < end; ++i) {
    auto& cell = cells_[static_cast<std::size_t>(i)];
    if (c != 0) cell = withChar(cell, c);
    if (attr != 0) cell = withAttr(cell, attr);
  }
}

int TDrawBuffer::moveStr(int indent, std::string_view str, std::uint8_t attr) {
  int written = 0;
  for (char c : str) {
    // Characters left of cell 0 are skipped yet counted: "abcd" at -2 stores "cd" in cells 0 and 1
    // and returns 4.
    const int i = indent + written;
    if (i >= kMaxWidth) break;
    if (i >= 0) {
      auto& cell = cells_[static_cast<std::size_t>(i)];
      cell = withChar(cell, c);
      if (attr != 0) cell = withAttr(cell, attr);
    }
    ++written;
  }
  return written;
}

int TDrawBuffer::moveCStr(int indent, std::string_view str, std::uint16_t attrs) {
  bool hot = false;
  int written = 0;
  for (char c : str) {
    if (c == '~') {
      hot = !hot;
      continue;
    }
    const int i = indent + written;
    if (i >= kMaxWidth) break;
    if (i >= 0) {
      // With attrs 0x1F70, "~F~iles" gets 0x1F for the F and 0x70 for the rest, and returns 5.
      const auto attr = static_cast<std::uint8_t>(hot ? attrs >> 8 : attrs & 0xFF);
      auto& cell = cells_[static_cast<std::size_t>(i)];
      cell = withChar(cell, c);
      if (attr != 0) cell = withAttr(cell, attr);
    }
    ++written;
  }
  return written;
}

void TDrawBuffer::moveBuf(int indent, std::string_view source, std::uint8_t attr, int count) {
  // A negative count becomes 0 here; cast directly to size_t it would take the whole text.
  moveStr(indent, source.substr(0, static_cast<std::size_t>(std::max(count, 0))), attr);
}

void TDrawBuffer::putAttribute(int indent, std::uint8_t attr) {
  if (indent >= 0 && indent < kMaxWidth) cells_[static_cast<std::size_t>(indent)] = withAttr(cells_[static_cast<std::size_t>(indent)], attr);
}

void TDrawBuffer::putChar(int indent, char c) {
  if (indent >= 0 && indent < kMaxWidth) cells_[static_cast<std::size_t>(indent)] = withChar(cells_[static_cast<std::size_t>(indent)], c);
}

int cstrlen(std::string_view text) {
  return static_cast<int>(text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), '~')));
}
