#pragma once
// The start picture's pixels: one colour table index a byte, 320 pixels a row, rows from top to
// bottom, as mode 0x13 shows them at A000:0000. Allocated once at module set-up and kept.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

constexpr std::size_t kSplashWidth = 320;
constexpr std::size_t kSplashHeight = 200;
constexpr std::size_t kSplashPixels = kSplashWidth * kSplashHeight;

using SplashPixels = std::array<std::uint8_t, kSplashPixels>;

extern std::unique_ptr<SplashPixels> SplashBuffer;

// Allocates the buffer (once; later calls keep it).
void AllocateSplashBuffer();
