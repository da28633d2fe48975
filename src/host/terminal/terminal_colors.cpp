/*
 * Finds the nearest entry of two fixed palettes by squared distance. For 256 colours the best of
 * the cube is weighed against the best of the grey ramp; for 16 each entry is tried.
 */
#include "host/terminal/terminal_colors.h"

#include <array>
#include <cstdlib>

namespace host {
namespace {

// Left squared, as only comparisons are made with it; the largest value, 3 * 255 * 255, fits an
// int.
int distance(Rgb a, Rgb b) {
  const int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return dr * dr + dg * dg + db * db;
}

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// The levels are unevenly spaced, so they are searched. A tie keeps the lower one: 115 gives level
// 95.
int nearestCubeLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

Rgb rgb(int r, int g, int b) {
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

}  // namespace

int nearestXterm256(Rgb colour) {
  // Each component can be settled alone because the distance is a sum over components.
  const int r = nearestCubeLevel(colour.red), g = nearestCubeLevel(colour.green), b = nearestCubeLevel(colour.blue);
  const int cube = 16 + 36 * r + 6 * g + b;
  const int cubeDistance = distance(colour, rgb(kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]));
  const int average = (colour.red + colour.green + colour.blue) / 3;
  // The 5 rounds to the nearest step: average 100 gives step 9, level 98. Average 255 gives 25,
  // which is cut to 23.
  int grey = (average - 8 + 5) / 10;  // the ramp runs 8, 18 .. 238
  if (grey < 0) grey = 0;
  if (grey > 23) grey = 23;
  const int level = 8 + 10 * grey;
  const int greyDistance = distance(colour, rgb(level, level, level));
  // A tie goes to the cube.
  return greyDistance < cubeDistance ? 232 + grey : cube;
}

int nearestAnsi16(Rgb colour) {
  static constexpr std::array<Rgb, 16> kAnsi = {{
      {0, 0, 0},     {170, 0, 0},    {0, 170, 0},    {170, 85, 0},   {0, 0, 170},   {170, 0, 170},
      {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},  {85, 255, 85}, {255, 255, 85},
      {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
  }};
  int best = 0;
  for (int i = 1; i < 16; ++i) {
    if (distance(colour, kAnsi[i]) < distance(colour, kAnsi[best])) best = i;
  }
  return best;
}

}  // namespace host
