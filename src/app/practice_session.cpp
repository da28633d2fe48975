/*
 * Keeps at most one timing session, from the start of a playback to its end. The hooks that
 * ListenForPractice sets feed it: sounded steps and drum keys both go to the session's HitTimer.
 * EndPracticeSession then finishes the timer and passes its hits to the timing file, the log and,
 * if asked, the result window.
 */
#include "app/practice_session.h"

#include <optional>
#include <string>

#include "app/practice_log.h"
#include "app/practice_result_lines.h"
#include "app/practice_results.h"
#include "app/practice_timing_file.h"
#include "common/bar_definition.h"
#include "common/practice_settings.h"
#include "dos/bios_keyboard.h"
#include "playback/hit_timing.h"
#include "songs/song_table.h"
#include "sound/play_voice.h"
#include "tv/event.h"

namespace {

constexpr std::size_t kEarlierShown = 3;

struct Session {
  HitTimer timer;
  bool song = false;
  std::string subject;       // as the log names it
  std::string subjectTitle;  // as the result window names it
};

// Empty while nothing is being timed; steps and keys that come then leave no trace in any timer.
std::optional<Session> session;

char DrumOfKey(std::uint16_t key) {
  if (key == kbF9) return 'B';
  if (key == kbF10) return 'S';
  return 0;
}

// A song's bars, in the order of its rows.
std::string SongSubject() {
  std::string bars;
  // Rows 001 and 014 give "Song 001,014".
  for (std::size_t row = 0; row < SongLength(); ++row) bars += (row == 0 ? "" : ",") + SongTable[row].Bar;
  return "Song " + bars;
}

// The song loop's keys: the song plays.
void SongKey(std::uint16_t key) { PracticeDrumKey(key, true); }

}  // namespace

void ListenForPractice() {
  SetStepOnsetListener(PracticeStepSounded);
  SetPlayingKeyListener(SongKey);
}

void StopListeningForPractice() {
  SetStepOnsetListener(nullptr);
  SetPlayingKeyListener(nullptr);
}

void BeginPracticeSession(bool song) {
  // A session already running is kept with its hits, so resuming after a pause does not start the
  // timing over.
  if (session || !PracticeSettings.TimeHits) return;
  session.emplace();
  session->song = song;
  if (!song) {
    session->subject = BarDefinition.BarNumber + " (" + BarFileName + ")";
    session->subjectTitle = "Takt " + BarDefinition.BarNumber;
  }
}

void EndPracticeSession(bool showResult) {
  if (!session) return;
  // The session is moved out and cleared first, so every way out below leaves none behind and the
  // next playback can begin its own.
  Session ended = std::move(*session);
  session.reset();
  ended.timer.finish();
  const std::vector<TimedHit>& hits = ended.timer.timedHits();
  if (hits.empty()) return;
  // A song is named from the song table as it stands at the end, whereas a bar was named when its
  // session began.
  if (ended.song) {
    ended.subject = SongSubject();
    ended.subjectTitle = "diesem Song";
  }
  AddToTimingFile(hits, ended.timer.firstStepAt());
  PracticeResult result;
  result.Hits = hits;
  result.Bars = ended.timer.bars();
  result.SilentBars = ended.timer.anySilentBar();
  result.SubjectTitle = ended.subjectTitle;
  const std::string logPath = PracticeLogPath();
  // The earlier entries are read before this playback is added, otherwise it would turn up among
  // them.
  result.Earlier = EarlierPractice(logPath, ended.subject, kEarlierShown);
  result.Now = LogEntryOf(hits, ended.subject);
  AddToPracticeLog(logPath, *result.Now);
  if (showResult) ShowPracticeResult(result);
}

void PracticeDrumKey(std::uint16_t key, bool playing) {
  const char drum = DrumOfKey(key);
  if (drum == 0 || !playing) return;
  if (session) {
    // A key whose arrival is not known is not timed, but it can still sound below.
    if (const auto arrivedAt = dos::TakeKeyArrival(key)) session->timer.hit(drum, *arrivedAt);
  }
  if (PracticeSettings.HitsSound) PlayVoice(drum == 'B' ? 'B' : ' ', drum == 'S' ? 'S' : ' ', ' ');
}

void PracticeStepSounded(const StepOnset& onset) {
  if (session) session->timer.stepSounded(onset, BarDefinition.BarNumber);
}
