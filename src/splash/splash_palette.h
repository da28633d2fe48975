#pragma once
// The picture's colours and the VGA colour table: 256 entries of red, green and blue, 6-bit
// intensities 0-63, in the order the table takes them. The fade works on whatever the palette
// holds: the picture's colours after loading it, the text screen's after ReadPalette.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t kPaletteBytes = 256 * 3;
// One step per intensity level, so every colour is black after the last.
constexpr int kFadeSteps = 63;

using SplashColours = std::array<std::uint8_t, kPaletteBytes>;

extern SplashColours SplashPalette;

// Loads all 256 colours of SplashPalette into the VGA colour table: one index write, then the
// 768 data bytes (the index advances by itself after every third).
void WritePalette();
// Reads all 256 colours of the VGA colour table into SplashPalette.
void ReadPalette();
// Waits until a retrace in progress has ended and the next one has begun.
void WaitVerticalRetrace();
// 63 times: every colour byte one lower (0 stays 0), wait for the retrace, write the palette.
void FadeToBlack();
// One step of the fade on the palette bytes alone.
void DarkenOneStep(SplashColours& colours);
