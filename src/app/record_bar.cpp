/*
 * Runs a recording as one blocking sequence of dialogs and key loops. MillisecondTimer is the
 * shared clock: this code sets its click tempo, click mode and countdown, and TakeTaps reads the
 * countdown back to place each tap. RecordBar keeps the taps and their arrival times until the
 * end, so another grid is applied to the same taps rather than to the result of the last
 * alignment.
 */
#include "app/record_bar.h"

#include <memory>
#include <optional>

#include "app/bar_file_commands.h"
#include "app/commands.h"
#include "app/practice_results.h"
#include "app/trecorddialog.h"
#include "app/tstatusinfoview.h"
#include "common/bar_definition.h"
#include "common/practice_settings.h"
#include "devices/device_access.h"
#include "dos/bios_keyboard.h"
#include "text/cp437.h"
#include "playback/millisecond_timer.h"
#include "common/playback_state.h"
#include "playback/playback_views.h"
#include "playback/quantise_taps.h"
#include "playback/step_time.h"
#include "playback/tbar_player.h"
#include "sound/play_voice.h"
#include "tv/msgbox.h"
#include "tv/tbutton.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/tprogram.h"
#include "tv/tradiobuttons.h"
#include "tv/integer_text.h"
#include "tv/trangevalidator.h"

namespace {

constexpr std::uint16_t kKeyF9 = 0x4300;
constexpr std::uint16_t kKeyF10 = 0x4400;
constexpr char kEsc = 27;

constexpr double kRecordStartTempo = 80;
constexpr double kRecordMinTempo = 40;
constexpr double kRecordMaxTempo = 140;
constexpr double kRecordTempoStep = 2;
constexpr int kDefaultStepCount = 16;
constexpr unsigned kPauseBeforePlaybackMs = 800;
constexpr int kPlaybackRepetitions = 2;

constexpr std::string_view kRecordTitle = "Noten ausrichten";

bool IsEsc(std::uint16_t key) { return static_cast<char>(key & 0xFF) == kEsc; }

std::unique_ptr<TRadioButtons> GridButtons() {
  return std::make_unique<TRadioButtons>(TRect(2, 2, 17, 5), std::vector<std::string>{"1/8", "1/16", "Triolen"});
}

std::unique_ptr<TDialog> RecordDialog() {
  auto dialog = std::make_unique<TRecordDialog>(TRect(0, 2, 79, 20), kRecordTitle);
  dialog->insert(GridButtons());
  // A bar needs one step at least: a step count of 0 would record nothing.
  TInputLine* steps = dialog->insert(std::make_unique<TInputLine>(
      TRect(20, 2, 26, 3), 4, std::make_unique<TRangeValidator>(1, kMaxRecordedSteps)));
  dialog->insert(std::make_unique<TLabel>(TRect(19, 1, 31, 2), "Taktschläge"_cp437, steps));
  dialog->insert(std::make_unique<TButton>(TRect(12, 7, 22, 9), "~A~bbruch", cmCancel, bfNormal));
  dialog->insert(std::make_unique<TButton>(TRect(1, 7, 11, 9), "~O~K", cmOK, bfDefault));
  dialog->insert(std::make_unique<TButton>(TRect(23, 7, 33, 9), "~H~ilfe", cmHelpGeneral, bfNormal));
  return dialog;
}

std::unique_ptr<TDialog> RealignDialog() {
  auto dialog = std::make_unique<TRecordDialog>(TRect(10, 3, 45, 13), kRecordTitle);
  dialog->insert(GridButtons());
  dialog->insert(std::make_unique<TButton>(TRect(14, 7, 24, 9), "~A~bbruch", cmCancel, bfNormal));
  dialog->insert(std::make_unique<TButton>(TRect(2, 7, 12, 9), "~O~K", cmOK, bfDefault));
  return dialog;
}

// The click has one mode for triplets and one shared by the two straight grids; RecordBar sets
// mode 0 once the taps are taken.
std::uint8_t ClickModeOf(NoteGrid grid) { return grid == NoteGrid::Triplets ? 2 : 1; }

void SetRecordingPhase(int phase) {
  RecordingPhase = phase;
  RedrawStatusInfo();
}

// The tempo phase: the click runs while the user sets the tempo with + and -, until Esc.
void SetTempo(NoteGrid grid) {
  PlaybackSettings.Tempo = kRecordStartTempo;
  MillisecondTimer.ClickTempo = PlaybackSettings.Tempo;
  RedrawStatusInfo();
  PlaybackState.RepeatCounter = 0;
  MillisecondTimer.ClickMode = ClickModeOf(grid);
  for (;;) {
    const auto character = static_cast<char>(dos::ReadKey() & 0xFF);
    if (character == kEsc) return;
    // The limit is tested before the step is added. From 80 in steps of 2 the tempo meets both
    // limits exactly: 138 becomes 140, and a further + changes nothing.
    if (character == '+' && PlaybackSettings.Tempo < kRecordMaxTempo) PlaybackSettings.Tempo += kRecordTempoStep;
    if (character == '-' && PlaybackSettings.Tempo > kRecordMinTempo) PlaybackSettings.Tempo -= kRecordTempoStep;
    MillisecondTimer.ClickTempo = PlaybackSettings.Tempo;
    RedrawStatusInfo();
  }
}

// The next key, or none. Without one waiting it halts until the next interrupt first: the
// timer's tick, or the keyboard's, which wakes it in the millisecond the key arrives.
std::optional<std::uint16_t> NextKey() {
  if (!dos::KeyWaiting()) WaitForInterrupt();
  // The interrupt may have been only the timer's, so the keyboard is asked again. Returning
  // without a key lets TakeTaps go on checking the countdown between taps.
  if (!dos::KeyWaiting()) return std::nullopt;
  return dos::ReadKey();
}

// Blocks until one of the three keys comes; any other key is read and dropped.
std::uint16_t WaitForFirstTapOrEsc() {
  for (;;) {
    const std::uint16_t key = dos::ReadKey();
    if (key == kKeyF9 || key == kKeyF10 || IsEsc(key)) return key;
  }
}

// The aligned taps twice as they are, without a new roll; Esc ends it early.
void PlayBackTwice(TBarPlayer& player) {
  RedrawBarGrid();
  DelayMs(kPauseBeforePlaybackMs);
  PlaybackState.CurrentStep = 0;
  PlaybackState.RepeatCounter = 0;
  RedrawRepeat();
  while (PlaybackState.RepeatCounter < kPlaybackRepetitions) {
    RedrawStepMarkers();
    player.PlayStep(PlaybackSettings.Tempo);
    // LastStep is the index of the last step and is itself played: with 15, the step counter
    // reaches 16, the repetition is counted and the next one starts at 0.
    if (++PlaybackState.CurrentStep > BarDefinition.LastStep) {
      ++PlaybackState.RepeatCounter;
      PlaybackState.CurrentStep = 0;
      RedrawRepeat();
    }
    // At most one key is taken after each step, and one other than Esc is lost.
    if (dos::KeyWaiting() && IsEsc(dos::ReadKey())) return;
  }
}

std::optional<NoteGrid> AskGrid(std::unique_ptr<TDialog> dialog, TDataRecord& data) {
  if (TProgram::application->executeDialog(std::move(dialog), &data) == cmCancel) return std::nullopt;
  // The chosen button's number is cast straight to NoteGrid, so the labels in GridButtons must
  // stay in the order of the enum's values.
  return static_cast<NoteGrid>(std::get<std::uint16_t>(data[0]));
}

}  // namespace

void RecordBar(TBarPlayer& player) {
  // Entry 0 is the grid and entry 1 the step count as text; AskGrid and the parsing below rely on
  // these positions.
  TDataRecord data{static_cast<std::uint16_t>(NoteGrid::Sixteenths), std::to_string(kDefaultStepCount)};
  std::optional<NoteGrid> grid = AskGrid(RecordDialog(), data);
  if (!grid) {
    SetRecordingPhase(0);
    return;
  }
  std::int16_t stepCount = kDefaultStepCount;
  // Text that is no number, or a number out of range, falls back to 16 steps, so the bar has at
  // least one step.
  if (!StrToInt16(std::get<std::string>(data[1]), stepCount) || stepCount < 1 || stepCount > kMaxRecordedSteps) {
    stepCount = kDefaultStepCount;
  }
  BarDefinition.LastStep = static_cast<std::int16_t>(stepCount - 1);

  SetTempo(*grid);
  SetRecordingPhase(2);
  // This has to follow SetTempo, since the step time is worked out from the tempo the user has
  // just chosen.
  RecordedTaps taps(stepCount, StepTimeMs(PlaybackSettings.Tempo, kStartStepTimeMs));
  std::vector<std::int64_t> arrivals;
  TakeTaps(taps, *grid, &arrivals);
  // TakeTaps can return with the click still on and the countdown still running, so both are
  // stopped here.
  MillisecondTimer.ClickMode = 0;
  MillisecondTimer.RecordCountdown = 0;
  SetRecordingPhase(0);

  std::vector<std::size_t> dropped;
  QuantiseTaps(taps, *grid, player, &dropped);
  bool newlyAligned = true;
  for (;;) {
    PlayBackTwice(player);
    // The taps' timing against the grid they were aligned to, once for each grid.
    if (PracticeSettings.TimeHits && newlyAligned) ShowTapTiming(taps, arrivals, *grid, dropped, PlaybackSettings.Tempo);
    newlyAligned = false;
    // Only No saves the bar and leaves the loop; any other answer leads to the grid dialog.
    if (messageBox("Takt neu Ausrichten ?", mfConfirmation | mfYesButton | mfNoButton) == cmNo) {
      SaveRolledBarAs(player);
      break;
    }
    TDataRecord gridData{static_cast<std::uint16_t>(*grid)};
    const std::optional<NoteGrid> newGrid = AskGrid(RealignDialog(), gridData);
    RedrawBarGrid();
    // Cancelling the grid dialog keeps the present alignment: the bar is played twice again and
    // the question comes back, but the timing window does not.
    if (newGrid) {
      grid = newGrid;
      QuantiseTaps(taps, *grid, player, &dropped);
      newlyAligned = true;
    }
  }
  RedrawStatusInfo();
}

void TakeTaps(RecordedTaps& taps, NoteGrid grid, std::vector<std::int64_t>* arrivals) {
  std::optional<std::uint16_t> key = WaitForFirstTapOrEsc();
  bool firstPending = true;
  int beat = 1;
  for (;;) {
    // The countdown falls, so a beat is reached once the value is at or below its entry in
    // BeatTimes. Before the first tap the countdown has not been started, hence the check of
    // firstPending. With 16 steps the sixteenth entry raises beat to 17 and ends the taking,
    // before a key already read is handled and before the index could run past the entries.
    if (!firstPending && MillisecondTimer.RecordCountdown.load() <= taps.BeatTimes[static_cast<std::size_t>(beat - 1)]) {
      MillisecondTimer.ClickMode = ClickModeOf(grid);
      if (++beat > taps.StepCount) return;
    }
    if (key) {
      if (*key == kKeyF9 || *key == kKeyF10) {
        if (firstPending) {
          // The countdown starts before the tap is added, because the tap's time is read from it.
          MillisecondTimer.RecordCountdown = kRecordWindowMs;
          firstPending = false;
        }
        const bool bass = *key == kKeyF9;
        // The 128th and later are not kept.
        if (taps.add(bass ? 'B' : 'S', MillisecondTimer.RecordCountdown.load()) && arrivals != nullptr) {
          // One arrival is stored for each kept tap and none for a refused one, so both lists
          // share their indexes, which ShowTapTiming needs to look up dropped taps. If the key's
          // arrival is not known, the present time takes its place.
          arrivals->push_back(dos::TakeKeyArrival(*key).value_or(devices::TheMachine().now()));
        }
        // A tap that was not kept still sounds.
        PlayVoice(bass ? 'B' : ' ', bass ? ' ' : 'S', ' ');
      }
      if (IsEsc(*key) || MillisecondTimer.RecordCountdown.load() == 0) return;
    }
    key = NextKey();
  }
}

void StartRecording(TBarPlayer& player) {
  // Set without a redraw; the status line is redrawn in SetTempo, or when the first dialog is
  // cancelled.
  RecordingPhase = 1;
  RecordBar(player);
}
