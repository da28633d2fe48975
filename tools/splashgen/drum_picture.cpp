#include "drum_picture.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace splashgen {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kBlock = 4;  // pixels per terminal half cell, each way
constexpr int kLevels = 32;

// Eight colour ramps of 32 levels each, dark to light; entry 0 is black.
enum Ramp { kNight, kShell, kChrome, kBrass, kHead, kTitle, kWood, kSky };

struct Rgb {
  double r, g, b;
};

constexpr Rgb kRampEnds[8][2] = {
    {{0, 0, 0}, {46, 38, 110}},         // night: the background and the spot behind the kit
    {{28, 0, 6}, {235, 70, 80}},        // shell: wine red lacquer
    {{18, 18, 26}, {245, 245, 255}},    // chrome: rims, stands
    {{40, 24, 0}, {255, 214, 96}},      // brass: cymbals
    {{72, 62, 48}, {255, 250, 236}},    // head: coated drum heads
    {{110, 24, 0}, {255, 244, 90}},     // title: orange to yellow
    {{22, 11, 4}, {176, 104, 52}},      // wood: the stage
    {{0, 28, 56}, {160, 226, 255}},     // sky: the line under the kit
};

Colours makeColours() {
  Colours colours{};
  for (int ramp = 0; ramp < 8; ++ramp) {
    const Rgb& a = kRampEnds[ramp][0];
    const Rgb& b = kRampEnds[ramp][1];
    for (int level = 0; level < kLevels; ++level) {
      const double t = static_cast<double>(level) / (kLevels - 1);
      const int entry = ramp * kLevels + level;
      colours[3 * entry] = static_cast<std::uint8_t>(std::lround(a.r + (b.r - a.r) * t));
      colours[3 * entry + 1] = static_cast<std::uint8_t>(std::lround(a.g + (b.g - a.g) * t));
      colours[3 * entry + 2] = static_cast<std::uint8_t>(std::lround(a.b + (b.b - a.b) * t));
    }
  }
  return colours;
}

class Canvas {
 public:
  Canvas() : pixels_(kWidth * kHeight, 0) {}

  // `shade` gives the level 0..1 of a pixel (its centre in block units) or a negative value to
  // leave it; the bounding box is in blocks.
  template <typename Shade>
  void paint(Ramp ramp, double left, double top, double right, double bottom, Shade shade) {
    const int x0 = std::max(0, static_cast<int>(std::floor(left * kBlock)));
    const int x1 = std::min(kWidth, static_cast<int>(std::ceil(right * kBlock)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top * kBlock)));
    const int y1 = std::min(kHeight, static_cast<int>(std::ceil(bottom * kBlock)));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const double level = shade((x + 0.5) / kBlock, (y + 0.5) / kBlock);
        if (level < 0) continue;
        const int step = std::clamp(static_cast<int>(std::lround(level * (kLevels - 1))), 0, kLevels - 1);
        pixels_[y * kWidth + x] = static_cast<std::uint8_t>(ramp * kLevels + step);
      }
    }
  }
  // Whole blocks in one level.
  void block(Ramp ramp, int column, int row, double level) {
    paint(ramp, column, row, column + 1, row + 1, [level](double, double) { return level; });
  }

  std::vector<std::uint8_t>& pixels() { return pixels_; }

 private:
  std::vector<std::uint8_t> pixels_;
};

double sq(double v) { return v * v; }

void paintBackground(Canvas& canvas) {
  canvas.paint(kNight, 0, 0, 80, 50, [](double x, double y) {
    const double spot = std::max(0.0, 1.0 - std::sqrt(sq((x - 40) / 38) + sq((y - 30) / 24)));
    return 0.06 + 0.12 * y / 50 + 0.5 * spot;
  });
  canvas.paint(kWood, 0, 43, 80, 50, [](double, double y) { return 0.62 - 0.07 * (y - 43); });
  canvas.paint(kWood, 0, 43, 80, 43.5, [](double, double) { return 0.85; });
}

// A round rod from (x0, y0) to (x1, y1), `width` blocks thick, lit along its middle.
void paintRod(Canvas& canvas, double x0, double y0, double x1, double y1, double width, Ramp ramp = kChrome) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  canvas.paint(ramp, std::min(x0, x1) - width, std::min(y0, y1) - width, std::max(x0, x1) + width,
               std::max(y0, y1) + width, [=](double x, double y) {
                 const double t = std::clamp(((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) / (length * length), 0.0, 1.0);
                 const double distance = std::hypot(x - (x0 + t * (x1 - x0)), y - (y0 + t * (y1 - y0)));
                 if (distance > width / 2) return -1.0;
                 return 0.55 + 0.35 * (1 - distance / (width / 2));
               });
}

// A drum seen from the front and a little above: shell, its top head as an ellipse, chrome rims.
void paintDrum(Canvas& canvas, double centre, double top, double halfWidth, double halfDepth, double height) {
  canvas.paint(kShell, centre - halfWidth, top, centre + halfWidth, top + height + halfDepth, [=](double x, double y) {
    const double u = (x - centre) / halfWidth;
    if (std::abs(u) > 1) return -1.0;
    const double bottom = top + height + halfDepth * std::sqrt(1 - u * u);
    if (y > bottom) return -1.0;
    const double light = 0.35 + 0.6 * std::max(0.0, 1 - sq(u + 0.35) * 1.4);
    return light;
  });
  // rims at the top and the bottom of the shell
  canvas.paint(kChrome, centre - halfWidth, top + height - 1, centre + halfWidth, top + height + halfDepth + 1,
               [=](double x, double y) {
                 const double u = (x - centre) / halfWidth;
                 if (std::abs(u) > 1) return -1.0;
                 const double edge = top + height + halfDepth * std::sqrt(1 - u * u);
                 if (y > edge || y < edge - 0.8) return -1.0;
                 return 0.5 + 0.45 * (1 - std::abs(u + 0.3));
               });
  canvas.paint(kChrome, centre - halfWidth, top - halfDepth, centre + halfWidth, top + halfDepth + 1,
               [=](double x, double y) {
                 const double r = sq((x - centre) / halfWidth) + sq((y - top) / halfDepth);
                 if (r > 1 && !(y > top && std::abs(x - centre) <= halfWidth && y < top + 0.8 + halfDepth * std::sqrt(std::max(0.0, 1 - sq((x - centre) / halfWidth)))))
                   return -1.0;
                 return 0.7 + 0.3 * (1 - std::abs((x - centre) / halfWidth + 0.3));
               });
  const double inner = halfWidth - 0.7, innerDepth = halfDepth - 0.45;
  canvas.paint(kHead, centre - inner, top - innerDepth, centre + inner, top + innerDepth, [=](double x, double y) {
    const double r = sq((x - centre) / inner) + sq((y - top) / innerDepth);
    if (r > 1) return -1.0;
    return 0.95 - 0.25 * r;
  });
}

// A cymbal: a flat brass ellipse with turning rings, tilted by `tilt` blocks over its half width.
void paintCymbal(Canvas& canvas, double centre, double middle, double halfWidth, double halfDepth, double tilt) {
  canvas.paint(kBrass, centre - halfWidth, middle - halfDepth - std::abs(tilt), centre + halfWidth,
               middle + halfDepth + std::abs(tilt), [=](double x, double y) {
                 const double u = (x - centre) / halfWidth;
                 const double v = (y - middle + tilt * u) / halfDepth;
                 const double r = std::sqrt(u * u + v * v);
                 if (r > 1) return -1.0;
                 const double rings = 0.08 * std::cos(r * 40);
                 const double shine = 0.35 * std::max(0.0, 1 - std::abs(u + 0.3) * 2);
                 return 0.45 + shine + rings + (r < 0.15 ? 0.2 : 0.0);
               });
}

void paintBassDrum(Canvas& canvas) {
  constexpr double cx = 40, cy = 32;
  canvas.paint(kShell, cx - 10.5, cy - 10.5, cx + 10.5, cy + 10.5, [=](double x, double y) {
    const double r = std::hypot(x - cx, y - cy);
    if (r > 10.3) return -1.0;
    return 0.4 + 0.5 * std::max(0.0, 1 - std::abs(x - cx + 4) / 10);
  });
  canvas.paint(kChrome, cx - 9.5, cy - 9.5, cx + 9.5, cy + 9.5, [=](double x, double y) {
    const double r = std::hypot(x - cx, y - cy);
    if (r > 9.3 || r < 8.3) return -1.0;
    return 0.55 + 0.4 * std::max(0.0, -(x - cx + y - cy) / 13);
  });
  canvas.paint(kHead, cx - 8.5, cy - 8.5, cx + 8.5, cy + 8.5, [=](double x, double y) {
    const double r = std::hypot(x - cx, y - cy);
    if (r > 8.3) return -1.0;
    return 0.98 - 0.35 * sq(std::hypot(x - cx + 2.5, y - cy + 2.5) / 11);
  });
  // the emblem on the front head: a red disc with a cream ring
  canvas.paint(kShell, cx - 4.5, cy - 4.5, cx + 4.5, cy + 4.5, [=](double x, double y) {
    const double r = std::hypot(x - cx, y - cy);
    if (r > 4.2 || (r > 3.2 && r < 3.6)) return -1.0;
    return 0.72 - 0.05 * r;
  });
}

// The letters of the name, 5 x 7, drawn at two blocks a dot.
constexpr std::string_view kName[7] = {
    "1...1.1......111..1111..11111",
    "1..1..1.....1...1.1...1.1....",
    "1.1...1.....1...1.1...1.1....",
    "11....1.....1...1.1111..1111.",
    "1.1...1.....1...1.1.....1....",
    "1..1..1.....1...1.1.....1....",
    "1...1.11111..111..1.....1....",
};

// The line under the kit in capitals of 3 x 5 dots, one block a dot.
struct Glyph {
  char letter;
  std::string_view rows[5];
};
constexpr Glyph kCapitals[] = {
    {'A', {"111", "1.1", "111", "1.1", "1.1"}}, {'C', {"111", "1..", "1..", "1..", "111"}},
    {'E', {"111", "1..", "11.", "1..", "111"}}, {'G', {"111", "1..", "1.1", "1.1", "111"}},
    {'H', {"1.1", "1.1", "111", "1.1", "1.1"}}, {'L', {"1..", "1..", "1..", "1..", "111"}},
    {'M', {"1.1", "111", "111", "1.1", "1.1"}}, {'O', {"111", "1.1", "1.1", "1.1", "111"}},
    {'P', {"111", "1.1", "111", "1..", "1.."}}, {'R', {"11.", "1.1", "11.", "1.1", "1.1"}},
    {'S', {"111", "1..", "111", "..1", "111"}}, {'T', {"111", ".1.", ".1.", ".1.", ".1."}},
    {'U', {"1.1", "1.1", "1.1", "1.1", "111"}}, {'Z', {"111", "..1", ".1.", "1..", "111"}},
};
constexpr std::string_view kSubtitle = "SCHLAGZEUGCOMPUTER";

const Glyph& capital(char letter) {
  for (const Glyph& glyph : kCapitals) {
    if (glyph.letter == letter) return glyph;
  }
  return kCapitals[0];
}

void paintName(Canvas& canvas) {
  const int width = static_cast<int>(kName[0].size()) * 2;
  const int left = (80 - width) / 2, top = 1;
  for (int pass = 0; pass < 2; ++pass) {  // the shadow, then the letters
    for (int row = 0; row < 7; ++row) {
      for (int dot = 0; dot < static_cast<int>(kName[row].size()); ++dot) {
        if (kName[row][dot] != '1') continue;
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            const int column = left + dot * 2 + dx, line = top + row * 2 + dy;
            if (pass == 0) {
              canvas.block(kNight, column + 1, line + 1, 0.0);
            } else {
              canvas.paint(kTitle, column, line, column + 1, line + 1, [=](double, double y) {
                return 1.0 - 0.75 * (y - top) / 14;
              });
            }
          }
        }
      }
    }
  }
}

void paintSubtitle(Canvas& canvas) {
  const int width = static_cast<int>(kSubtitle.size()) * 4 - 1;
  const int left = (80 - width) / 2, top = 44;
  for (std::size_t i = 0; i < kSubtitle.size(); ++i) {
    const Glyph& glyph = capital(kSubtitle[i]);
    for (int row = 0; row < 5; ++row) {
      for (int dot = 0; dot < 3; ++dot) {
        if (glyph.rows[row][dot] == '1') canvas.block(kSky, left + static_cast<int>(i) * 4 + dot, top + row, 0.92 - 0.06 * row);
      }
    }
  }
}

void paintKit(Canvas& canvas) {
  // stands first, so the drums and cymbals stand in front of them
  paintRod(canvas, 8, 23, 8, 43.5, 0.7);         // hi-hat stand
  paintRod(canvas, 8, 41, 5, 43.5, 0.6);
  paintRod(canvas, 8, 41, 11, 43.5, 0.6);
  paintRod(canvas, 18, 18, 21, 43.5, 0.6);       // left crash stand
  paintRod(canvas, 64, 17, 69, 43.5, 0.6);       // right crash stand
  paintRod(canvas, 19, 33, 15, 43.5, 0.6);       // snare stand
  paintRod(canvas, 19, 33, 23, 43.5, 0.6);
  paintRod(canvas, 40, 21, 40, 24, 0.8);         // tom holder
  paintRod(canvas, 40, 21.5, 34, 20, 0.6);
  paintRod(canvas, 40, 21.5, 46, 20, 0.6);

  paintCymbal(canvas, 18, 17.5, 8, 1.2, 0.8);     // left crash
  paintCymbal(canvas, 64, 16.5, 9, 1.3, -0.9);    // right crash
  paintDrum(canvas, 33, 17, 5, 1.8, 4.5);         // high tom
  paintDrum(canvas, 47, 17, 5, 1.8, 4.5);         // middle tom
  paintBassDrum(canvas);
  paintRod(canvas, 31, 39, 27, 43.5, 0.7);        // bass drum spurs
  paintRod(canvas, 49, 39, 53, 43.5, 0.7);
  paintCymbal(canvas, 8, 25.2, 6.5, 1.0, 0);      // hi-hat, lower
  paintCymbal(canvas, 8, 23.8, 6.5, 1.0, 0);      // hi-hat, upper
  paintDrum(canvas, 18, 28.5, 7, 2.2, 4.5);       // snare
  paintRod(canvas, 12, 27.2, 25, 29.6, 0.6, kWood);  // the sticks, crossed on the snare's head
  paintRod(canvas, 12, 29.6, 25, 27.2, 0.6, kWood);
  paintRod(canvas, 62, 38, 57, 43.5, 0.6);        // floor tom legs
  paintRod(canvas, 62, 38, 67, 43.5, 0.6);
  paintDrum(canvas, 62, 28, 8, 2.6, 9.5);         // floor tom
}

}  // namespace

Picture DrumPicture() {
  Canvas canvas;
  paintBackground(canvas);
  paintKit(canvas);
  paintName(canvas);
  paintSubtitle(canvas);
  Picture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.pixels = std::move(canvas.pixels());
  picture.colours = makeColours();
  return picture;
}

}  // namespace splashgen
