/*
 * Keeps the choice as one index in value, so pressing an item and moving onto it store the same
 * number; setData also puts sel there.
 */
#include "tv/tradiobuttons.h"

void TRadioButtons::draw() { drawBox(" ( ) ", " \x07"); }

bool TRadioButtons::mark(int item) { return static_cast<std::uint32_t>(item) == value; }

void TRadioButtons::press(int item) { value = static_cast<std::uint32_t>(item); }

void TRadioButtons::movedTo(int item) { value = static_cast<std::uint32_t>(item); }

void TRadioButtons::setData(TConstDataFields record) {
  TCluster::setData(record);
  sel = static_cast<int>(value);
  drawView();
}
