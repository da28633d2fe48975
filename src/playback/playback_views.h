#pragma once
// The status views on the desktop that show the playback, as the bar player asks them to
// redraw: the bar grid with the rolled pattern, the repetition number, the two step markers
// and the status information. The desktop implements it; without one nothing is drawn.

class PlaybackViews {
 public:
  virtual ~PlaybackViews() = default;
  virtual void RedrawBarGrid() = 0;
  virtual void RedrawRepeat() = 0;
  virtual void RedrawStepMarkers() = 0;
  virtual void RedrawStatusInfo() = 0;
};

// The views that take the requests (not owned), or nullptr.
void SetPlaybackViews(PlaybackViews* views);

void RedrawBarGrid();
void RedrawRepeat();
void RedrawStepMarkers();
void RedrawStatusInfo();
// The views that show the current bar: the grid, the repetition number and the step markers.
void RedrawBarViews();
