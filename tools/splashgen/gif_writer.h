#pragma once
// The picture maker's GIF writer: GIF87a with a 256-entry global colour table and one image coded
// with 8-bit roots (minimum code size 8). Its pieces are open so that pictures of other shapes
// (extensions, local tables, hand-made code streams) can be put together from them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace splashgen {

using Colours = std::array<std::uint8_t, 768>;  // red, green, blue of each entry, 8 bits

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // colour indices, row by row
  Colours colours{};
};

struct Code {
  std::uint16_t value;
  int width;  // in bits
};

// The whole file: header, screen descriptor, global table, image descriptor, data, trailer.
std::string WriteGif(const Picture& picture);

// "GIF87a" (or another version), the logical screen descriptor and the global colour table.
std::string GifHeader(int width, int height, const Colours& colours, const char* version = "GIF87a");
// The image separator and descriptor; `packed` holds the local table and interlace bits.
std::string ImageDescriptor(int width, int height, std::uint8_t packed = 0);
// The LZW codes of the pixels: clear code first, a clear code whenever the table is full, the
// end code last; each with the width the reader expects at that point.
std::vector<Code> LzwCodes(const std::vector<std::uint8_t>& pixels);
// Codes packed least significant bit first.
std::string PackCodes(const std::vector<Code>& codes);
// Bytes cut into data sub-blocks of at most 255 bytes, then the block terminator.
std::string SubBlocks(const std::string& bytes);

}  // namespace splashgen
