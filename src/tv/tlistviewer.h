#pragma once
// TListViewer: a list of `range` items in numCols columns, with a focused item and an
// optional vertical scroll bar that follows it (and a horizontal one that shifts the texts).
// Up/Down/PgUp/PgDn/Home/End/Ctrl-PgUp/Ctrl-PgDn (Left/Right between columns) move the focus,
// a click focuses the item under the mouse; a double click or Space selects the focused item,
// which broadcasts cmListItemSelected to the owner with the viewer as infoPtr. A subclass
// supplies the texts (getText).

#include <string>

#include "tv/tview.h"

class TScrollBar;

class TListViewer : public TView {
 public:
  TListViewer(const TRect& bounds, int numCols, TScrollBar* hScrollBar, TScrollBar* vScrollBar);

  void draw() override;
  TPalette getPalette() const override;
  void handleEvent(TEvent& event) override;
  void setState(std::uint16_t aState, bool enable) override;
  void changeBounds(const TRect& bounds) override;

  // The text of an item, at most maxLen characters.
  virtual std::string getText(int item, int maxLen);
  virtual bool isSelected(int item);
  virtual void selectItem(int item);
  virtual void focusItem(int item);

  // focusItem within 0 .. range - 1.
  void focusItemNum(int item);
  void setRange(int aRange);

  TScrollBar* hScrollBar;
  TScrollBar* vScrollBar;
  int numCols;
  int topItem = 0;
  int focused = 0;
  int range = 0;

 private:
  int itemAt(TPoint local) const;
  void showScrollBars();
};
