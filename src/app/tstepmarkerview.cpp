#include "app/tstepmarkerview.h"

#include "common/bar_definition.h"
#include "common/playback_state.h"

namespace {
constexpr int kShownSteps = 32;
constexpr char kNoteMark = '\x0E';  // a pair of beamed notes in code page 437
}  // namespace

TStepMarkerView::TStepMarkerView(const TRect& bounds) : TView(bounds) { growMode = gfGrowHiX | gfGrowHiY; }

void TStepMarkerView::draw() {
  const std::uint8_t color = getColor(4);
  char row[kShownSteps];
  for (char& c : row) c = ' ';
  // A position beyond the bar (a shorter one was loaded) is where the next start plays step 0.
  const int step = PlaybackState.CurrentStep > BarDefinition.LastStep ? 0 : PlaybackState.CurrentStep;
  if (step < kShownSteps) row[step] = kNoteMark;
  TDrawBuffer buffer;
  buffer.moveChar(0, ' ', color, size.x);
  buffer.moveStr(0, std::string_view(row, kShownSteps), color);
  writeLine(0, 0, size.x, 1, buffer);
}
