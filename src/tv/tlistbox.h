#pragma once
// TListBox: a list viewer over a collection of CP437 texts that it does not own (the list
// stays its caller's and must outlive the box, or be replaced by newList first).
// Data: TListBoxData, the list and the index of the focused item.

#include <string>

#include "tv/tcollection.h"
#include "tv/tlistviewer.h"

class TListBox : public TListViewer {
 public:
  TListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar);

  std::string getText(int item, int maxLen) override;
  std::size_t dataSize() override { return 1; }
  void getData(TDataFields record) override;
  void setData(TConstDataFields record) override;

  // Shows another list (nullptr: none) with its first item focused.
  void newList(TCollection<std::string>* aList);
  TCollection<std::string>* list() const { return list_; }

 private:
  TCollection<std::string>* list_ = nullptr;
};
