#pragma once
// TInfoView: one line on the desktop showing the demo's state (tempo, name, last dialog
// result, last key), drawn in the application's palette entries 1 and 12 as the program's
// status information is.

#include <cstdint>
#include <string>

#include "tv/tview.h"

class TInfoView : public TView {
 public:
  explicit TInfoView(const TRect& bounds);
  void draw() override;

  int tempo = 80;
  std::string name;
  std::string result = "-";
  std::uint16_t lastKey = 0;
};
