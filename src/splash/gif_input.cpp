/*
 * Feeds the GIF reader from an open DOS file; the first empty or failed read sets ended_, which
 * stops further file access.
 */
#include "splash/gif_input.h"

#include <algorithm>

int GifInput::readByte() {
  char byte = 0;
  std::size_t got = 0;
  if (ended_ || file_.read(&byte, 1, got) != dos::dos_error::kNone || got == 0) {
    ended_ = true;
    return -1;
  }
  return static_cast<std::uint8_t>(byte);
}

std::size_t GifInput::readBlock(std::size_t count) {
  count = std::min(count, kBufferSize);
  std::size_t total = 0;
  // A read may deliver less than asked, so this repeats until the count is full.
  while (!ended_ && total < count) {
    std::size_t got = 0;
    if (file_.read(reinterpret_cast<char*>(buffer_.data()) + total, count - total, got) != dos::dos_error::kNone ||
        got == 0) {
      ended_ = true;
      break;
    }
    total += got;
  }
  return total;
}
