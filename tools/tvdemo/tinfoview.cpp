/*
 * Draws the state line afresh from the public fields; whoever changes one must call drawView() to
 * show it.
 */
#include "tinfoview.h"

#include <cstdio>

TInfoView::TInfoView(const TRect& bounds) : TView(bounds) { growMode = gfGrowHiX; }

void TInfoView::draw() {
  char tempoText[16];
  std::snprintf(tempoText, sizeof tempoText, "%3d", tempo);
  char keyText[16];
  std::snprintf(keyText, sizeof keyText, "%04X", lastKey);
  TDrawBuffer b;
  // Blanks the whole row first, so that a shorter name leaves nothing of the old text behind.
  b.moveChar(0, ' ', mapColor(1), size.x);
  const std::uint8_t text = mapColor(12);
  // x adds up the lengths returned, so each part starts where the last ended.
  int x = b.moveStr(0, "Tempo ", text);
  x += b.moveStr(x, tempoText, text);
  x += b.moveStr(x, "  Name ", text);
  x += b.moveStr(x, name.empty() ? "-" : name, text);
  x += b.moveStr(x, "  Dialog ", text);
  x += b.moveStr(x, result, text);
  x += b.moveStr(x, "  Taste ", text);
  b.moveStr(x, keyText, text);
  writeLine(0, 0, size.x, 1, b);
}
