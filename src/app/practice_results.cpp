/*
 * Turns timed hits into the lines of a text window and shows it, either left standing on the
 * desktop or run modally. Both entry points pass a PracticeResult through ResultWindow, so the two
 * views share one size and layout. Both do nothing while there is no desktop.
 */
#include "app/practice_results.h"

#include <memory>

#include "app/tpracticeresultwindow.h"
#include "playback/tap_timing.h"
#include "text/cp437.h"
#include "tv/tdesktop.h"
#include "tv/tprogram.h"

namespace {

// The whole desktop.
constexpr TRect kResultRect(0, 0, kResultColumns + 2, kResultRows + 2);

std::unique_ptr<TPracticeResultWindow> ResultWindow(const PracticeResult& result, std::string_view title) {
  return std::make_unique<TPracticeResultWindow>(kResultRect, title, PracticeResultLines(result));
}

std::string DrumName(char drum) { return drum == 'S' ? "Snare" : "Bass"; }

// "3. Snare +95,0 ms": the tap's number from 1, its drum and its offset from the nearest note.
std::string DroppedTap(std::size_t index, const TapRecord& tap, const std::vector<std::int64_t>& arrivals,
                       const std::vector<TimedHit>& timed) {
  std::string text = std::to_string(index + 1) + ". " + DrumName(tap.Drum);
  for (const TimedHit& hit : timed) {
    // Tap and hit are paired by equal arrival time, not by position. A tap with no arrival or no
    // matching hit keeps its text without an offset.
    if (index < arrivals.size() && hit.At == arrivals[index]) return text + " " + OffsetText(hit.OffsetMs);
  }
  return text;
}

}  // namespace

void ShowPracticeResult(const PracticeResult& result) {
  if (TProgram::deskTop == nullptr) return;
  // The earlier result window goes before the new one is inserted, so results do not pile up.
  if (TView* before = TProgram::deskTop->firstThat(
          [](TView& view) { return dynamic_cast<TPracticeResultWindow*>(&view) != nullptr; })) {
    TProgram::deskTop->destroy(before);
  }
  if (TWindow* window = TProgram::application->insertWindow(ResultWindow(result, "Timing"))) window->select();
}

void ShowTapTiming(const RecordedTaps& taps, const std::vector<std::int64_t>& arrivals, NoteGrid grid,
                   const std::vector<std::size_t>& dropped, double tempo) {
  if (taps.Taps.empty() || TProgram::deskTop == nullptr) return;
  PracticeResult result;
  result.Recording = true;
  result.Hits = TimeTaps(taps, arrivals, grid, tempo);
  for (std::size_t index : dropped) {
    if (index < taps.Taps.size()) result.DroppedTaps.push_back(DroppedTap(index, taps.Taps[index], arrivals, result.Hits));
  }
  std::unique_ptr<TPracticeResultWindow> window = ResultWindow(result, "Timing der Aufnahme");
  // The window stays owned here and is freed when the modal run has ended.
  TProgram::deskTop->execView(window.get());
}
