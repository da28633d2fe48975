/*
 * Loads the start picture in file order, since each step leaves the input where the next begins:
 * global colour table, extensions, image descriptor, optional local table, code size, pixels.
 * SplashBuffer is overwritten, and the palette is sent to the VGA only once decoding has ended.
 */
#include "splash/load_gif_picture.h"

#include <algorithm>
#include <string>

#include "dos/dos_exit.h"
#include "dos/dos_files.h"
#include "splash/gif_decoder.h"
#include "splash/gif_input.h"
#include "splash/splash_buffer.h"
#include "splash/splash_palette.h"

namespace {

constexpr std::uint32_t kColourTableOffset = 13;  // after signature, version, screen descriptor
constexpr int kExtensionIntroducer = 0x21;
constexpr std::size_t kImageDescriptorRest = 9;  // left, top, width, height, packed fields
constexpr std::size_t kPackedFieldsAt = 8;
constexpr std::uint8_t kLocalColourTable = 0x80;

// 8-bit colour bytes become the VGA's 6-bit intensities.
void readColourTable(GifInput& input) {
  const std::size_t got = input.readBlock(kPaletteBytes);
  // Dividing by 4 maps 0-255 to 0-63, so 255 becomes 63.
  for (std::size_t i = 0; i < kPaletteBytes; ++i) SplashPalette[i] = i < got ? input.block()[i] / 4 : 0;
}

void skipSubBlocks(GifInput& input) {
  for (int size = input.readByte(); size > 0; size = input.readByte()) {
    // A short block means the file has ended.
    if (input.readBlock(static_cast<std::size_t>(size)) < static_cast<std::size_t>(size)) return;
  }
}

std::uint8_t darkestColour() {
  // 192 lies above the largest possible sum, 3 * 63 = 189, so a palette without black still yields
  // an entry; on equal sums the lowest index wins.
  int darkest = 0, least = 3 * 64;
  for (int entry = 0; entry < 256; ++entry) {
    const int sum = SplashPalette[3 * entry] + SplashPalette[3 * entry + 1] + SplashPalette[3 * entry + 2];
    if (sum < least) {
      least = sum;
      darkest = entry;
    }
  }
  return static_cast<std::uint8_t>(darkest);
}

}  // namespace

std::size_t LoadGifPicture(std::string_view name) {
  std::string fileName(name);
  if (fileName.find('.') == std::string::npos) fileName += ".gif";
  dos::DosFile file;
  if (file.open(fileName, dos::DosFile::Mode::Read) != dos::dos_error::kNone) dos::ExitProgram(1);
  file.seek(kColourTableOffset);
  GifInput input(file);
  readColourTable(input);
  int byte = input.readByte();
  while (byte == kExtensionIntroducer) {
    input.readByte();  // the label
    skipSubBlocks(input);
    byte = input.readByte();
  }
  // `byte` is the image separator, taken as it is.
  const std::size_t descriptor = input.readBlock(kImageDescriptorRest);
  // Only a complete descriptor is tested, as the buffer would otherwise still hold a byte of an
  // earlier read there.
  if (descriptor > kPackedFieldsAt && (input.block()[kPackedFieldsAt] & kLocalColourTable) != 0) {
    readColourTable(input);
  }
  input.readByte();  // the minimum code size, which follows a local table; the roots are 8 bits
  SplashPixels& pixels = *SplashBuffer;
  GifDecoder decoder;
  const std::size_t decoded = decoder.decode(input, pixels.data(), pixels.size());
  // This follows the colour tables, because a local table can change which index is darkest.
  std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(decoded), pixels.end(), darkestColour());
  file.close();
  WritePalette();
  return decoded;
}
