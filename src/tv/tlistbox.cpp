/*
 * Connects a borrowed string collection to the list viewer's numbering. newList resets the
 * position and the range together, and setData builds on it, so the list is in place before its
 * selection is applied.
 */
#include "tv/tlistbox.h"

TListBox::TListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar)
    : TListViewer(bounds, numCols, nullptr, vScrollBar) {
  setRange(0);
}

std::string TListBox::getText(int item, int maxLen) {
  if (list_ == nullptr || item < 0 || item >= list_->count()) return {};
  std::string text = *list_->at(item);
  if (maxLen >= 0 && static_cast<int>(text.size()) > maxLen) text.resize(static_cast<std::size_t>(maxLen));
  return text;
}

void TListBox::newList(TCollection<std::string>* aList) {
  list_ = aList;
  // Reset before setRange, which hands focused to the scroll bar.
  focused = 0;
  topItem = 0;
  setRange(list_ != nullptr ? list_->count() : 0);
  if (range > 0) focusItem(0);
  drawView();
}

void TListBox::getData(TDataFields record) {
  record[0] = TListBoxData{list_, static_cast<std::uint16_t>(focused)};
}

void TListBox::setData(TConstDataFields record) {
  const auto& data = std::get<TListBoxData>(record[0]);
  newList(data.items);
  // The stored selection is clamped: 9 in a list of 4 focuses item 3, and an empty list ignores
  // it.
  focusItemNum(data.selection);
  drawView();
}
