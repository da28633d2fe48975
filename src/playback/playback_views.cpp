/*
 * Passes redraw requests on to the registered views and drops them while none are set.
 */
#include "playback/playback_views.h"

namespace {

PlaybackViews* theViews = nullptr;

}  // namespace

// Only the pointer is kept, so the owner must clear it before the views go away.
void SetPlaybackViews(PlaybackViews* views) { theViews = views; }

void RedrawBarGrid() {
  if (theViews) theViews->RedrawBarGrid();
}
void RedrawRepeat() {
  if (theViews) theViews->RedrawRepeat();
}
void RedrawStepMarkers() {
  if (theViews) theViews->RedrawStepMarkers();
}
void RedrawStatusInfo() {
  if (theViews) theViews->RedrawStatusInfo();
}
void RedrawBarViews() {
  RedrawBarGrid();
  RedrawRepeat();
  RedrawStepMarkers();
}
