#pragma once
// TCluster: a group of items laid out in columns of the view's height, one of them (sel)
// under the cursor. Up/Down/Left/Right move between items, Space presses the item under the
// cursor, an item's Alt hot key (or its letter when no focused control takes it) focuses the
// cluster and presses it, a click presses the item clicked. What pressing means is the
// subclass's press(); movedTo() hears of cursor moves. Data: one 16-bit value.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tv/tview.h"

class TCluster : public TView {
 public:
  TCluster(const TRect& bounds, std::vector<std::string> strings);

  TPalette getPalette() const override;
  void handleEvent(TEvent& event) override;
  void setState(std::uint16_t aState, bool enable) override;
  std::size_t dataSize() override { return 1; }
  void getData(TDataFields record) override;
  void setData(TConstDataFields record) override;

  virtual bool mark(int item);
  virtual void press(int item);
  virtual void movedTo(int item);
  // Whether the item can be chosen (enableMask).
  bool buttonState(int item) const;
  void setButtonState(std::uint32_t mask, bool enable);

  std::uint32_t value = 0;
  int sel = 0;
  std::uint32_t enableMask = 0xFFFFFFFF;
  std::vector<std::string> strings;

 protected:
  // Draws every item as `icon` (5 cells) with marker[0] or marker[1] in its third cell.
  void drawBox(std::string_view icon, std::string_view marker);

 private:
  int column(int item) const;
  int row(int item) const { return size.y > 0 ? item % size.y : 0; }
  int findSel(TPoint local) const;
  void moveSel(int item);
  int count() const { return static_cast<int>(strings.size()); }
  // The next item that can be chosen from sel by steps of `step`, or sel.
  int nextEnabled(int step) const;
};
