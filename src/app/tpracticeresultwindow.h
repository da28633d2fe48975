#pragma once
// TPracticeResultWindow: the timing of a drummer's hits after a playback (or a recording), in a
// window over the desktop. Esc or Alt-F3 closes it. On the desktop it is not modal, and Esc
// there still stops a bar that plays (the window goes with it); run modally (the recording)
// Esc and Alt-F3 end the run.

#include <string>
#include <string_view>
#include <vector>

#include "tv/twindow.h"

class TPracticeResultWindow : public TWindow {
 public:
  TPracticeResultWindow(const TRect& bounds, std::string_view title, std::vector<std::string> lines);

  void handleEvent(TEvent& event) override;

 private:
  void closeOrEnd();
};
