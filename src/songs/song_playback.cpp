#include "songs/song_playback.h"

#include <algorithm>

#include "bars/bar_file.h"
#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "dos/bios_keyboard.h"
#include "playback/midi_clock_playback.h"
#include "playback/playback_views.h"
#include "playback/practice_hooks.h"
#include "playback/practice_steps.h"
#include "playback/tempo_trainer.h"
#include "playback/tbar_player.h"
#include "songs/song_commands.h"
#include "songs/song_table.h"

namespace {

constexpr char kEsc = 27;

void BackToTheStart() {
  PlaybackState.CurrentStep = 0;
  PlaybackState.RepeatCounter = 0;
}

// A row's tempo from a file may lie outside what the editor admits: above the fastest tempo
// the row plays at the fastest, and a row without a tempo (0 or below) keeps the row tempo in
// force. The tempo trainer adds its offset to it.
void SetRowTempo(std::int16_t tempo, double& rowTempo) {
  if (tempo > 0) rowTempo = std::min<double>(tempo, kMaxTempo);
  PlaybackSettings.Tempo = TrainedRowTempo(rowTempo, PracticeBar());
}

// A key read here is also handed to the practice timing (a drum pad's F9 and F10 are hits);
// Esc, or the Stop of a MIDI clock master the song follows, ends the song.
bool EscPressed() {
  if (!dos::KeyWaiting()) return false;
  const std::uint16_t key = dos::ReadKey();
  NotePlayingKey(key);
  return static_cast<char>(key & 0xFF) == kEsc || key == kKeyClockStop;
}

// The row's bar, Repetitions times, with one roll at its start; false when Esc ended the song.
bool PlayRow(TBarPlayer& player) {
  if (PlaybackSettings.Repetitions <= 0) return true;
  for (;;) {
    PlayNextStep(player);
    const bool rowDone = PlaybackState.CurrentStep == 0 && PlaybackState.RepeatCounter == 0;
    if (rowDone) return true;
    if (EscPressed()) {
      MidiClockStops(false);
      return false;
    }
  }
}

}  // namespace

void PlaySong(TBarPlayer& player) {
  if (SongTable[0].Bar.empty()) ChooseAndLoadSong();
  BackToTheStart();
  BeginPracticeRun(PracticeRunKind::Song);
  double rowTempo = PlaybackSettings.Tempo;
  MidiClockStartsFromTheTop();
  for (SongRow& row : SongTable) {
    if (row.Bar.empty() || row.Bar[0] == ' ') break;
    BarDefinition.BarNumber = row.Bar;
    SetRowTempo(row.Tempo, rowTempo);
    PlaybackSettings.Repetitions = row.Repetitions;
    ReadBar(row.Bar);  // a missing bar makes the row's bar "014" for the rest of the run
    RedrawStatusInfo();
    if (!PlayRow(player)) break;
  }
  MidiClockStops(false, true);  // at the end of the last step; after Esc there is nothing to stop
  BackToTheStart();
}
