/*
 * Converts CP437 text to UTF-8 byte by byte, each character taking one to three bytes depending on
 * its code point.
 */
#include "text/cp437.h"

namespace cp437 {

std::string toUtf8(std::string_view bytes, bool glyphs) {
  std::string out;
  for (char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    // Without glyphs, bytes below 32 stay control characters, so a line feed remains 10.
    const char32_t u = (c < 32 && !glyphs) ? c : toUnicode(c);
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

}  // namespace cp437
