#include "bars/tprobabilitybar.h"

#include <algorithm>

#include "bars/bar_editor_broadcasts.h"
#include "bars/tstepnumberview.h"
#include "common/bar_definition.h"
#include "tv/tgroup.h"

namespace {
constexpr int kPageStep = 20;
constexpr int kArrowStep = 5;
constexpr std::array<char, 3> kStandardPalette = {4, 5, 5};
constexpr std::array<char, 3> kHighlightedPalette = {4, 19, 9};
constexpr std::array<char, 3> kPlainPalette = {1, 8, 9};
}  // namespace

TProbabilityBar::TProbabilityBar(const TRect& bounds, int value, TStepNumberView* numberView)
    : TScrollBar(bounds), Palette(kStandardPalette), NumberView(numberView) {
  options |= ofSelectable;
  eventMask |= evBroadcast;
  setParams(value, 0, kMaxProbability, kPageStep, kArrowStep);
}

TPalette TProbabilityBar::getPalette() const { return TPalette(std::string_view(Palette.data(), Palette.size())); }

void TProbabilityBar::setState(std::uint16_t aState, bool enable) {
  const bool wasSelected = (state & sfSelected) != 0;
  TScrollBar::setState(aState, enable);
  if ((aState & sfSelected) && wasSelected != enable) {
    CursorStep = NumberView->Step;
    ToggleHighlight();
    drawView();
  }
}

void TProbabilityBar::ToggleHighlight() {
  Highlighted = !Highlighted;
  Palette = Highlighted ? kHighlightedPalette : kPlainPalette;
}

void TProbabilityBar::handleEvent(TEvent& event) {
  if (event.what == evMouseDown && partAt(makeLocal(event.mouse.where)) == sbIndicator) {
    TView::handleEvent(event);  // the click that focuses the bar
    dragIndicator(event);
    return;
  }
  TScrollBar::handleEvent(event);
  // A focused slider's step follows its row when the grid scrolls, as a focused number field's
  // does: delete and insert work on the step the focus stands on.
  if (event.what == evBroadcast && event.message.command == cmGridRefresh && (state & sfSelected)) {
    CursorStep = NumberView->Step;
  }
}

// The value follows the mouse cell by cell; outside the bar's surroundings it goes back to
// where the drag began.
void TProbabilityBar::dragIndicator(TEvent& event) {
  if (owner != nullptr) message(owner, evBroadcast, cmScrollBarClicked, this);
  const int startValue = value;
  TRect area = getExtent();
  area.grow(1, 1);
  const int last = getSize() - 1;
  do {
    const TPoint mouse = makeLocal(event.mouse.where);
    if (area.contains(mouse)) {
      setValue(valueAt(std::clamp(mouse.x, 1, last - 1)));
    } else {
      setValue(startValue);
    }
  } while (mouseEvent(event, evMouseMove));
  clearEvent(event);
}
