/*
 * Turns a picture of 8-bit colour indices into the bytes of a GIF. WriteGif joins the header, the
 * image descriptor and the data. For the data, LzwCodes makes codes that carry their own bit
 * widths, PackCodes runs them together into bytes and SubBlocks cuts these into counted pieces.
 * LzwTable alone decides when codes get longer, and must stay in step with the reader.
 */
#include "gif_writer.h"

#include <algorithm>

namespace splashgen {
namespace {

constexpr std::uint16_t kClearCode = 256;
constexpr std::uint16_t kEndCode = 257;
constexpr std::uint16_t kFirstFreeCode = 258;
constexpr int kTableSize = 4096;
constexpr int kLargestWidth = 12;

// Low byte first, as GIF stores its words: 320 (0x0140) becomes 0x40, 0x01. Bits above the
// sixteenth are dropped.
void appendWord(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// The encoder's table: for each string code and next byte, the code of the longer string.
class LzwTable {
 public:
  // A slot for each pair of code and byte, about a million. Zero can mean "no entry" because the
  // entries start at 258.
  LzwTable() : next_(kTableSize * 256, 0) {}
  void clear() {
    std::fill(next_.begin(), next_.end(), 0);
    nextCode_ = kFirstFreeCode;
    width_ = 9;
  }
  std::uint16_t find(std::uint16_t prefix, std::uint8_t byte) const { return next_[prefix * 256 + byte]; }
  // One more entry; the reader enters its strings one code later, so the width grows once the
  // entry after 2^width has been made.
  void add(std::uint16_t prefix, std::uint8_t byte) {
    next_[prefix * 256 + byte] = nextCode_;
    grow();
  }
  void grow() {
    ++nextCode_;
    // At width 9, making entry 512 takes nextCode_ to 513 and so the width to 10.
    if (nextCode_ > (1 << width_) && width_ < kLargestWidth) ++width_;
  }
  bool full() const { return nextCode_ >= kTableSize; }
  int width() const { return width_; }

 private:
  std::vector<std::uint16_t> next_;
  std::uint16_t nextCode_ = kFirstFreeCode;
  int width_ = 9;
};

}  // namespace

std::string GifHeader(int width, int height, const Colours& colours, const char* version) {
  std::string out = version;
  appendWord(out, width);
  appendWord(out, height);
  out += static_cast<char>(0xF7);  // global table, 8 bits of colour resolution, 256 entries
  out += '\0';                     // background colour
  out += '\0';                     // pixel aspect ratio
  out.append(reinterpret_cast<const char*>(colours.data()), colours.size());
  return out;
}

std::string ImageDescriptor(int width, int height, std::uint8_t packed) {
  std::string out = ",";
  appendWord(out, 0);
  appendWord(out, 0);
  appendWord(out, width);
  appendWord(out, height);
  out += static_cast<char>(packed);
  return out;
}

// Pixels 1 1 1 1 give 256, 1, 258, 1, 257: the first pair is entered as 258, which then stands for
// the second and third pixels.
std::vector<Code> LzwCodes(const std::vector<std::uint8_t>& pixels) {
  std::vector<Code> codes;
  LzwTable table;
  table.clear();
  codes.push_back({kClearCode, table.width()});
  if (pixels.empty()) {
    codes.push_back({kEndCode, table.width()});
    return codes;
  }
  std::uint16_t prefix = pixels[0];
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    const std::uint8_t byte = pixels[i];
    if (const std::uint16_t longer = table.find(prefix, byte); longer != 0) {
      prefix = longer;
      continue;
    }
    codes.push_back({prefix, table.width()});
    table.add(prefix, byte);
    if (table.full()) {
      // Goes out before clear(), because the reader still expects the old width here; 9 bits apply
      // from the next code on.
      codes.push_back({kClearCode, table.width()});
      table.clear();
    }
    prefix = byte;
  }
  codes.push_back({prefix, table.width()});
  table.grow();  // the reader's entry for the last code
  codes.push_back({kEndCode, table.width()});
  return codes;
}

std::string PackCodes(const std::vector<Code>& codes) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const Code& code : codes) {
    // At most 7 bits are left over from before and a code from LzwCodes adds at most 12, so 32
    // bits are enough.
    bits |= static_cast<std::uint32_t>(code.value) << count;
    count += code.width;
    while (count >= 8) {
      out += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  }
  if (count > 0) out += static_cast<char>(bits & 0xFF);
  return out;
}

std::string SubBlocks(const std::string& bytes) {
  std::string out;
  // 300 bytes become blocks of 255 and 45; empty input gives the terminator alone.
  for (std::size_t at = 0; at < bytes.size(); at += 255) {
    const std::size_t size = std::min<std::size_t>(255, bytes.size() - at);
    out += static_cast<char>(size);
    out.append(bytes, at, size);
  }
  out += '\0';
  return out;
}

std::string WriteGif(const Picture& picture) {
  std::string out = GifHeader(picture.width, picture.height, picture.colours);
  out += ImageDescriptor(picture.width, picture.height);
  out += static_cast<char>(8);  // minimum code size: 8-bit roots
  out += SubBlocks(PackCodes(LzwCodes(picture.pixels)));
  out += ';';
  return out;
}

}  // namespace splashgen
