#pragma once
// TDialog: a window for modal use: grey by default, movable and closable but not resizable,
// no number. Enter broadcasts cmDefault to its controls (the default button presses itself),
// Esc is cmCancel, both in the pass that read the key; cmOK, cmCancel, cmYes and cmNo end its
// modal run with that command (once valid() agrees).
// A dialog with ofCentered is centred in its owner when inserted.

#include <string_view>

#include "tv/twindow.h"

// palette
inline constexpr int dpBlueDialog = 0;
inline constexpr int dpCyanDialog = 1;
inline constexpr int dpGrayDialog = 2;

class TDialog : public TWindow {
 public:
  TDialog(const TRect& bounds, std::string_view title);

  void handleEvent(TEvent& event) override;
  TPalette getPalette() const override;
  bool valid(std::uint16_t command) override;  // cmCancel always; otherwise the controls'
};
