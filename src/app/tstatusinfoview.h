#pragma once
// The line of the current settings under the grid: bar, tempo, DB, human error, accents,
// simultaneous hits and sound mode; during a recording it turns into the recording's prompts.

#include "tv/tview.h"

// What the status information shows: 0 the settings, 1 the tempo prompt, 2 the start prompt.
extern int RecordingPhase;

class TStatusInfoView : public TView {
 public:
  explicit TStatusInfoView(const TRect& bounds);
  void draw() override;
};
