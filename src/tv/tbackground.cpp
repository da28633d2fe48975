/*
 * Fills its whole area with one character and lets its right and bottom edges follow the owner's
 * size.
 */
#include "tv/tbackground.h"

TBackground::TBackground(const TRect& bounds, char aPattern) : TView(bounds), pattern(aPattern) {
  growMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::draw() {
  TDrawBuffer b;
  b.moveChar(0, pattern, mapColor(1), size.x);
  writeLine(0, 0, size.x, size.y, b);
}

TPalette TBackground::getPalette() const { return TPalette(cpBackground); }
