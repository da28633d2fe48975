#pragma once
// The LZW decoder of the start picture: 8-bit roots, clear code 256, end code 257, codes of 9 to
// 12 bits, least significant bit first, packed across the data sub-blocks. Pixels come out one
// after another as stored; width, height, position and interlacing play no part.
//
// Files that break these rules are decoded as far as they make sense and never outside a table
// or the pixel buffer: decoding stops at the end code, at the block terminator or the end of the
// file, when the pixel buffer is full, and when an expansion would go deeper than the stack; a
// full table without a clear code keeps its codes and takes no new ones; clear codes in a row
// count as one; any other minimum code size is decoded as 8.

#include <array>
#include <cstddef>
#include <cstdint>

class GifInput;

class GifDecoder {
 public:
  static constexpr std::uint16_t kClearCode = 256;
  static constexpr std::uint16_t kEndCode = 257;
  static constexpr std::uint16_t kFirstFreeCode = 258;
  static constexpr std::size_t kTableSize = 4096;
  static constexpr std::size_t kStackSize = 640;
  static constexpr int kLargestCodeSize = 12;

  // Decodes the image data that `input` stands at into `pixels`; gives how many were written.
  std::size_t decode(GifInput& input, std::uint8_t* pixels, std::size_t capacity);

 private:
  void startTable();
  bool readCode(std::uint16_t& code);
  int nextDataByte();
  bool push(std::uint16_t character);
  bool put(std::uint16_t character);
  bool expand(std::uint16_t code);

  GifInput* input_ = nullptr;
  std::uint8_t* pixels_ = nullptr;
  std::size_t capacity_ = 0, written_ = 0;

  std::array<std::uint16_t, kTableSize> prefix_{};
  std::array<std::uint16_t, kTableSize> suffix_{};
  std::array<std::uint16_t, kStackSize> stack_{};
  std::uint16_t stackDepth_ = 0;
  std::uint16_t nextCode_ = kFirstFreeCode;
  std::uint16_t codeSize_ = 9;
  std::uint16_t largestCode_ = 511;
  std::uint16_t previousCode_ = 0;
  std::uint16_t firstCharacter_ = 0;
  std::uint16_t currentByte_ = 0, bitsLeft_ = 0;
  std::uint16_t bytesLeft_ = 0, blockPosition_ = 0;
};
