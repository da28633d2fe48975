#pragma once
// The picture file as the GIF reader takes it: single bytes and blocks of at most 768 bytes
// into one input buffer, with plain file reads. At the end of the file (or after a failed read)
// every further read gives nothing, so a cut file simply ends the picture.

#include <array>
#include <cstddef>
#include <cstdint>

#include "dos/dos_files.h"

class GifInput {
 public:
  static constexpr std::size_t kBufferSize = 768;

  explicit GifInput(dos::DosFile& file) : file_(file) {}

  // The next byte, or -1 at the end of the file.
  int readByte();
  // Reads up to `count` bytes (at most kBufferSize) into the buffer; gives how many came.
  std::size_t readBlock(std::size_t count);
  const std::uint8_t* block() const { return buffer_.data(); }

 private:
  dos::DosFile& file_;
  std::array<std::uint8_t, kBufferSize> buffer_{};
  bool ended_ = false;
};
