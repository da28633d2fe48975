#include "splash/gif_decoder.h"

#include "splash/gif_input.h"

void GifDecoder::startTable() {
  codeSize_ = 9;
  largestCode_ = 511;
  nextCode_ = kFirstFreeCode;
}

int GifDecoder::nextDataByte() {
  if (bytesLeft_ == 0) {
    const int size = input_->readByte();
    if (size <= 0) return -1;  // the block terminator or the end of the file: no more data
    bytesLeft_ = static_cast<std::uint16_t>(input_->readBlock(static_cast<std::size_t>(size)));
    blockPosition_ = 0;
    if (bytesLeft_ == 0) return -1;
  }
  --bytesLeft_;
  return input_->block()[blockPosition_++];
}

// The bits of the current byte not taken yet come first, then whole bytes above them.
bool GifDecoder::readCode(std::uint16_t& code) {
  std::uint32_t bits = static_cast<std::uint32_t>(currentByte_) >> (8 - bitsLeft_);
  int have = bitsLeft_;
  while (have < codeSize_) {
    const int byte = nextDataByte();
    if (byte < 0) return false;
    bits |= static_cast<std::uint32_t>(byte) << have;
    currentByte_ = static_cast<std::uint16_t>(byte);
    have += 8;
  }
  bitsLeft_ = static_cast<std::uint16_t>(have - codeSize_);
  code = static_cast<std::uint16_t>(bits & ((1u << codeSize_) - 1));
  return true;
}

bool GifDecoder::push(std::uint16_t character) {
  if (stackDepth_ == kStackSize) return false;
  stack_[stackDepth_++] = character;
  return true;
}

bool GifDecoder::put(std::uint16_t character) {
  if (written_ == capacity_) return false;
  pixels_[written_++] = static_cast<std::uint8_t>(character & 0xFF);
  return true;
}

// Writes the string of `code` and enters the new string (previous string + its first
// character) into the table; false when decoding must stop.
bool GifDecoder::expand(std::uint16_t code) {
  std::uint16_t current = code;
  stackDepth_ = 0;
  if (code >= nextCode_) {  // not in the table yet: the previous string and its own first character
    current = previousCode_;
    if (!push(firstCharacter_)) return false;
  }
  while (current >= kClearCode) {
    if (!push(suffix_[current])) return false;
    current = prefix_[current];
  }
  if (!push(current)) return false;
  firstCharacter_ = current;
  while (stackDepth_ > 0) {
    if (!put(stack_[--stackDepth_])) return false;
  }
  if (nextCode_ < kTableSize) {
    prefix_[nextCode_] = previousCode_;
    suffix_[nextCode_] = firstCharacter_;
    ++nextCode_;
  }
  previousCode_ = code;
  if (nextCode_ > largestCode_ && codeSize_ < kLargestCodeSize) {
    ++codeSize_;
    largestCode_ = static_cast<std::uint16_t>((1u << codeSize_) - 1);
  }
  return true;
}

std::size_t GifDecoder::decode(GifInput& input, std::uint8_t* pixels, std::size_t capacity) {
  input_ = &input;
  pixels_ = pixels;
  capacity_ = capacity;
  written_ = 0;
  prefix_.fill(0);
  suffix_.fill(0);
  startTable();
  previousCode_ = firstCharacter_ = 0;
  currentByte_ = bitsLeft_ = 0;
  bytesLeft_ = blockPosition_ = 0;
  stackDepth_ = 0;

  std::uint16_t code = 0;
  while (readCode(code) && code != kEndCode) {
    if (code == kClearCode) {
      startTable();
      do {
        if (!readCode(code)) return written_;
      } while (code == kClearCode);
      if (code == kEndCode) break;
      previousCode_ = firstCharacter_ = code;
      if (!put(code)) break;
      continue;
    }
    if (!expand(code)) break;
  }
  return written_;
}
