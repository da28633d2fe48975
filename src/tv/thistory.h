#pragma once
// THistory: the little "↓" button beside an input line (its link). A click on it, or Down
// while the line has the focus, opens a THistoryWindow with the texts last entered in lines
// of the same history list; the text chosen goes into the line. The line's text is added to
// the list when the line loses the focus and when a button is pressed (cmRecordHistory).

#include <cstdint>

#include "tv/tview.h"

class TInputLine;

class THistory : public TView {
 public:
  THistory(const TRect& bounds, TInputLine* link, std::uint8_t historyId);

  void draw() override;
  TPalette getPalette() const override;
  void handleEvent(TEvent& event) override;

  TInputLine* link;
  std::uint8_t historyId;

 private:
  void recordHistory();
  void openList();
};
