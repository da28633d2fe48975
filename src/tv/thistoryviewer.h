#pragma once
// THistoryViewer: the list of a history list's texts, newest first, in a THistoryWindow.
// Enter or a double click ends the window's modal run with cmOK, Esc with cmCancel.

#include <cstdint>
#include <string>

#include "tv/tlistviewer.h"

class THistoryViewer : public TListViewer {
 public:
  THistoryViewer(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar, std::uint8_t historyId);

  TPalette getPalette() const override;
  std::string getText(int item, int maxLen) override;
  void handleEvent(TEvent& event) override;

  std::uint8_t historyId;
};
