/*
 * Links a number field to its slider and to one probability in BarDefinition. A slider move is
 * stored at once, while typed text waits in the field until commit. The step is looked up anew at
 * each access, so after a scroll the same field works on another step.
 */
#include "bars/tprobabilityinput.h"

#include <memory>
#include <string>

#include "bars/bar_editor_broadcasts.h"
#include "bars/tprobabilitybar.h"
#include "bars/tstepnumberview.h"
#include "common/bar_definition.h"
#include "tv/integer_text.h"
#include "tv/trangevalidator.h"

namespace {
constexpr int kDigits = 2;
}  // namespace

TProbabilityInput::TProbabilityInput(const TRect& bounds, TProbabilityBar* bar, TStepNumberView* numberView,
                                     bool isSnare)
    : TInputLine(bounds, kDigits, std::make_unique<TRangeValidator>(0, kMaxProbability)),
      Bar(bar),
      NumberView(numberView),
      IsSnare(isSnare) {
  eventMask |= evBroadcast;
  data = std::to_string(probability());
}

std::uint8_t& TProbabilityInput::probability() const {
  auto& row = IsSnare ? BarDefinition.SnareProbability : BarDefinition.BassProbability;
  return row[NumberView->Step];
}

void TProbabilityInput::showValue(int value) {
  data = std::to_string(value);
  selectAll((state & sfSelected) != 0);
}

void TProbabilityInput::handleEvent(TEvent& event) {
  TInputLine::handleEvent(event);
  if (state & sfSelected) CursorStep = NumberView->Step;
  if (event.what != evBroadcast) return;
  switch (event.message.command) {
    case cmScrollBarChanged:
      // The broadcast of any slider in the dialog arrives here; infoPtr picks out this field's
      // own.
      if (event.message.infoPtr == Bar) {
        probability() = static_cast<std::uint8_t>(Bar->value);
        showValue(Bar->value);
      }
      break;
    case cmGridRefresh:
      Bar->setValue(probability());
      // Replaces typed text that was not committed, which is why the dialog commits before it
      // scrolls.
      showValue(Bar->value);
      break;
    default:
      break;
  }
}

void TProbabilityInput::setState(std::uint16_t aState, bool enable) {
  // Read before the base class changes the state, so that only a real loss of focus commits.
  const bool wasSelected = (state & sfSelected) != 0;
  TInputLine::setState(aState, enable);
  if (aState == sfSelected && wasSelected && !enable) commit();
}

void TProbabilityInput::commit() {
  std::int32_t value = 0;
  if (!StrToLong(data, value)) value = 0;
  probability() = static_cast<std::uint8_t>(value & 0xFF);
  Bar->setValue(probability());
  showValue(probability());
}
