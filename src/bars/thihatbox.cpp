/*
 * Keeps a check box and the hi-hat mark of its row's step in agreement: a change of the box is
 * written to BarDefinition, and cmGridRefresh loads the box from there.
 */
#include "bars/thihatbox.h"

#include "bars/bar_editor_broadcasts.h"
#include "bars/tstepnumberview.h"
#include "common/bar_definition.h"

THiHatBox::THiHatBox(const TRect& bounds, TStepNumberView* numberView)
    : TCheckBoxes(bounds, {""}), NumberView(numberView) {
  eventMask |= evBroadcast;
  value = mark() == 'X' ? 1 : 0;
}

char& THiHatBox::mark() const { return BarDefinition.HiHatMarks[NumberView->Step]; }

void THiHatBox::handleEvent(TEvent& event) {
  const std::uint32_t before = value;
  TCheckBoxes::handleEvent(event);
  // Written only on a change, so other events leave the mark untouched.
  if (value != before) mark() = (value & 1) ? 'X' : ' ';
  if (state & sfSelected) CursorStep = NumberView->Step;
  if (event.what == evBroadcast && event.message.command == cmGridRefresh) {
    value = mark() == 'X' ? 1 : 0;
    drawView();
  }
}
