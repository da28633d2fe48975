#pragma once
// THistoryWindow: the small window that a THistory opens under its input line, holding the
// history list's texts; its modal run ends with cmOK when a text was chosen.

#include <cstdint>
#include <string>

#include "tv/twindow.h"

class THistoryViewer;

class THistoryWindow : public TWindow {
 public:
  THistoryWindow(const TRect& bounds, std::uint8_t historyId);

  TPalette getPalette() const override;
  // The text chosen (the focused one).
  std::string getSelection();

  THistoryViewer* viewer;
};
