#include "bars/tstepnumberview.h"

#include <cstdio>

#include "bars/bar_editor_broadcasts.h"
#include "common/bar_definition.h"
#include "tv/tgroup.h"

namespace {
std::string StepText(std::uint8_t step) {
  char text[8];
  std::snprintf(text, sizeof text, "%3u", static_cast<unsigned>(step));
  return text;
}
}  // namespace

TStepNumberView::TStepNumberView(const TRect& bounds, std::uint8_t step, std::uint8_t maxStep)
    : TStaticText(bounds, StepText(step)), Step(step), MaxStep(maxStep), MinStep(step) {
  eventMask |= evBroadcast;
}

void TStepNumberView::showStep(std::uint8_t step) {
  Step = step;
  text = StepText(step);
  drawView();
  message(owner, evBroadcast, cmGridRefresh, this);
}

void TStepNumberView::handleEvent(TEvent& event) {
  TStaticText::handleEvent(event);
  if (event.what != evBroadcast) return;
  switch (event.message.command) {
    case cmGridUp:
      if (Step > MinStep) showStep(static_cast<std::uint8_t>(Step - 1));
      break;
    case cmGridDown:
      if (Step < MaxStep) showStep(static_cast<std::uint8_t>(Step + 1));
      break;
    case cmInsertStep:
      ++MaxStep;
      break;
    case cmStepRemoved:
      --MaxStep;
      // The row that showed the step now gone (the bar's old last step) takes the window up
      // one step, where it can. Only that one row can show it, so the window moves once.
      if (Step > BarDefinition.LastStep) {
        --CursorStep;
        message(owner, evBroadcast, cmGridUp, this);
      }
      break;
    default:
      break;
  }
}
