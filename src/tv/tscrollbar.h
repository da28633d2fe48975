#pragma once
// TScrollBar: a horizontal or vertical bar (vertical when one column wide) of two arrows, a
// page area and an indicator that shows `value` within minVal..maxVal. A click on an arrow
// steps by arStep, on the page area by pgStep (repeating while the button is held), and the
// indicator can be dragged. Keys: horizontal Left/Right by arStep, Ctrl-Left/Ctrl-Right by
// pgStep, Home/End to the ends; vertical Up/Down by arStep, PgUp/PgDn by pgStep,
// Ctrl-PgUp/Ctrl-PgDn to the ends. Every change of the value broadcasts cmScrollBarChanged to
// the owner with the bar as infoPtr (a click first broadcasts cmScrollBarClicked). It carries
// no data.

#include <array>
#include <cstdint>

#include "tv/tview.h"

// Parts of a scroll bar, as scrollStep() takes them.
inline constexpr int sbLeftArrow = 0;
inline constexpr int sbRightArrow = 1;
inline constexpr int sbPageLeft = 2;
inline constexpr int sbPageRight = 3;
inline constexpr int sbUpArrow = 4;
inline constexpr int sbDownArrow = 5;
inline constexpr int sbPageUp = 6;
inline constexpr int sbPageDown = 7;
inline constexpr int sbIndicator = 8;

class TScrollBar : public TView {
 public:
  explicit TScrollBar(const TRect& bounds);

  void draw() override;
  TPalette getPalette() const override;
  void handleEvent(TEvent& event) override;

  // Called after the value changed; broadcasts cmScrollBarChanged.
  virtual void scrollDraw();
  // The change of value that a click on `part` makes.
  virtual int scrollStep(int part);

  void setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
  void setRange(int aMin, int aMax) { setParams(value, aMin, aMax, pgStep, arStep); }
  void setStep(int aPgStep, int aArStep) { setParams(value, minVal, maxVal, aPgStep, aArStep); }
  void setValue(int aValue) { setParams(aValue, minVal, maxVal, pgStep, arStep); }

  bool vertical() const { return size.x == 1; }

  int value = 0;
  int minVal = 0;
  int maxVal = 0;
  int pgStep = 1;
  int arStep = 1;

 protected:
  void drawPos(int pos);
  int getPos() const;
  int getSize() const;
  int partAt(TPoint local) const;
  // The value that the indicator stands for at cell `pos` (1 .. size - 2).
  int valueAt(int pos) const;

 private:

  // up/left arrow, down/right arrow, page area, indicator, area of an empty range
  std::array<char, 5> chars_;
};
