// The practice settings in playback, in virtual time: swing, the tempo trainer, gap bars and
// the click, the onsets the step driver keeps for the hit timing, and, with every setting off,
// port traces that are the drum computer's own.

#include <cstdint>
#include <string>

#include "bars/bar_file.h"
#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "common/practice_settings.h"
#include "dos/dos_random.h"
#include "playback/millisecond_timer.h"
#include "playback/playback_commands.h"
#include "playback/tbar_player.h"
#include "songs/song_playback.h"
#include "songs/song_table.h"
#include "sound/sound_mode.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

void SetBar(int steps, std::uint8_t snare, std::uint8_t bass, char hiHat) {
  BarDefinition = BarRecord{};
  BarDefinition.BarNumber = "014";
  BarDefinition.LastStep = static_cast<std::int16_t>(steps - 1);
  BarDefinition.SnareProbability.fill(snare);
  BarDefinition.BassProbability.fill(bass);
  BarDefinition.HiHatMarks.fill(hiHat);
}

// 64-bit FNV-1a: a fingerprint of a whole trace.
std::uint64_t Fingerprint(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// The whole port trace of a bar with count-in, human error and two patterns, then of a song of
// two rows, in one sound mode.
std::string TraceOfABarAndASong(std::int16_t mode) {
  ScratchDir dir;
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";
  config.tracePath = dir.file("trace.txt");
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  SetPlaybackStartValues();
  SoundMode = mode;
  MillisecondTimer.ClickMode = 0;
  dos::SetRandomSeed(5);
  SetBar(7, 50, 40, 'X');
  BarDefinition.HiHatMarks[1] = ' ';
  PlaybackSettings.Tempo = 133;
  PlaybackSettings.CountIn = true;
  PlaybackSettings.HumanError = 4;
  PlaybackSettings.Repetitions = 2;
  InstallMillisecondTimer();
  WaitForInterrupt();
  WaitForInterrupt();
  {
    TBarPlayer player;
    StartPlayback(player);
    for (int step = 0; step < 7 * 3 + 2; ++step) PlayNextStep(player);
    StopPlayback();
    WriteWholeFile(dir.file("song.tkt"), program_test::BarLines("001", {99, 0, 0, 0, 60}, {0, 99, 0, 0, 60}, "XX X ") +
                                             program_test::BarLines("002", {0, 0, 99}, {99, 0, 0}, " X "));
    BarFileName = dir.file("song.tkt");
    SongTable[0] = {"001", 2, 150};
    SongTable[1] = {"002", 3, 95};
    SongTable[2] = {};
    PlaySong(player);
    MakeSongEmpty();
  }
  RemoveMillisecondTimer();
  devices::UseMachine(nullptr);
  return ReadWholeFile(dir.file("trace.txt"));
}

// With every practice setting off, and with the settings that change no playback on, a bar
// and a song leave the very trace they left before there were practice settings.
TEST(PracticeSettingsOffTest, TheTraceOfABarAndASongIsTheDrumComputersOwn) {
  struct Case {
    std::int16_t mode;
    std::size_t bytes;
    std::uint64_t fingerprint;
  };
  for (const Case c : {Case{smFm, 290157, 11885650357493343306ULL}, Case{smSpeaker, 290606, 8660049975367567431ULL}}) {
    for (const bool timeHits : {false, true}) {
      PracticeSettings = PracticeSettingsRecord{};
      PracticeSettings.TimeHits = timeHits;
      PracticeSettings.ClickEvery = 3;  // set, but with the click off
      PracticeSettings.TrainerStartTempo = 150;
      PracticeSettings.GapSilentBars = 1;
      const std::string trace = TraceOfABarAndASong(c.mode);
      EXPECT_EQ(trace.size(), c.bytes) << c.mode << " " << timeHits;
      EXPECT_EQ(Fingerprint(trace), c.fingerprint) << c.mode << " " << timeHits;
    }
  }
  PracticeSettings = PracticeSettingsRecord{};
}

}  // namespace
