/*
 * Moves the 768 colour bytes between SplashPalette and the VGA ports, and fades them; the fade
 * uses up SplashPalette, leaving it black.
 */
#include "splash/splash_palette.h"

#include "devices/device_access.h"

namespace {

constexpr std::uint16_t kReadIndexPort = 0x3C7;
constexpr std::uint16_t kWriteIndexPort = 0x3C8;
constexpr std::uint16_t kDataPort = 0x3C9;
constexpr std::uint16_t kInputStatusPort = 0x3DA;
constexpr std::uint8_t kRetraceBit = 0x08;

}  // namespace

SplashColours SplashPalette{};

void WritePalette() {
  PortOut(kWriteIndexPort, 0);
  for (std::uint8_t value : SplashPalette) PortOut(kDataPort, value);
}

void ReadPalette() {
  PortOut(kReadIndexPort, 0);
  for (std::uint8_t& value : SplashPalette) value = PortIn(kDataPort);
}

void WaitVerticalRetrace() {
  // Without this first loop, several fade steps could pass within one retrace.
  while ((PortIn(kInputStatusPort) & kRetraceBit) != 0) {
  }
  while ((PortIn(kInputStatusPort) & kRetraceBit) == 0) {
  }
}

void DarkenOneStep(SplashColours& colours) {
  for (std::uint8_t& value : colours) {
    if (value > 0) --value;
  }
}

void FadeToBlack() {
  for (int step = 0; step < kFadeSteps; ++step) {
    DarkenOneStep(SplashPalette);
    // Waiting right before the write puts the colour change at the start of the retrace.
    WaitVerticalRetrace();
    WritePalette();
  }
}
