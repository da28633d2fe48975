// Songs in the whole program: a song written in "Song editieren" (its row check and the dialog
// again), stored under the name the file dialog offers, loaded with its box and played; a name
// of no song file is refused in the dialog and the program goes on; a save that fails is told
// once and the program goes on.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>

#include "text/cp437.h"
#include "songs/song_table.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

constexpr std::uint16_t kKeyAltN = 0x3100;
constexpr std::uint16_t kKeyAltY = 0x1500;
constexpr std::uint16_t kKeyAltZ = 0x2C00;
constexpr std::uint16_t kKeyTab = 0x0F09;
constexpr double kKeyGapMs = 50;

// Types the characters from `atMs` on, one every kKeyGapMs; gives the time after the last.
double TypeText(WholeProgram& program, double atMs, std::string_view text) {
  for (const char c : text) {
    program.type(atMs, static_cast<std::uint8_t>(c));
    atMs += kKeyGapMs;
  }
  return atMs;
}

TEST(WholeProgramSongsTest, ANewSongIsCheckedRowByRowStoredAndReadBack) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  double t = kDesktopUpMs;
  program.type(t, kKeyAltZ);
  t = TypeText(program, t + 300, "014");  // row 1's bar field has the focus
  program.type(t, kKeyTab);
  t = TypeText(program, t + kKeyGapMs, "4");
  program.type(t, kKeyEnter);  // no tempo: the row check refuses it
  const double refusedMs = t + 200;
  program.type(refusedMs + 100, kKeyEnter);
  const double againMs = refusedMs + 400;
  program.type(againMs, kKeyTab);  // from "Abbruch" round to row 1's bar field
  program.type(againMs + kKeyGapMs, kKeyTab);
  program.type(againMs + 2 * kKeyGapMs, kKeyTab);
  t = TypeText(program, againMs + 3 * kKeyGapMs, "120");
  program.type(t, kKeyEnter);
  const double saveMs = t + 300;
  program.type(saveMs, kKeyEnter);  // "noname.sng"
  program.type({{saveMs + 500, kKeyAltX}, {saveMs + 1300, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);

  EXPECT_TRUE(program.screenAt(kDesktopUpMs + 200).shows("Song editieren"));
  const TextScreen& refused = program.screenAt(refusedMs);
  EXPECT_TRUE(refused.shows("Eingabefehler. Daten bitte verbessern.")) << refused.dump();
  const TextScreen& again = program.screenAt(againMs - 50);
  EXPECT_TRUE(again.shows("Song editieren")) << again.dump();
  EXPECT_TRUE(again.shows(" 1 014 4")) << again.dump();  // the input is kept
  EXPECT_TRUE(program.screenAt(saveMs - 100).shows("Song speichern unter :")) << program.screenAt(saveMs - 100).dump();
  EXPECT_EQ(ReadWholeFile(program.file("NONAME.SNG")), "0144120\r\n");
}

TEST(WholeProgramSongsTest, ALoadedSongIsConfirmedAndPlaysItsRows) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  program.writeFile("config.tkt", BarLines("014", {0}, {0}, " ") + BarLines("001", {0, 0}, {99, 99}, "  ") +
                                        BarLines("002", {99}, {0}, " "));
  program.writeFile("S.SNG", "0012120\r\n0023100\r\n");
  const double t = TypeText(program, kDesktopUpMs + 300, "s.sng");
  program.type(kDesktopUpMs, kKeyAltN);
  program.type(t, kKeyEnter);
  const double boxMs = t + 200;
  const double playMs = boxMs + 300;
  program.type({{playMs - 100, kKeyEnter}, {playMs, kKeyAltY}, {playMs + 2000, kKeyEsc}, {playMs + 2100, kKeyEsc}, {playMs + 2200, kKeyAltX}, {playMs + 2800, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  EXPECT_TRUE(program.screenAt(kDesktopUpMs + 200).shows("Song laden :"));
  EXPECT_TRUE(program.screenAt(boxMs).shows("Song \"S.SNG\" geladen")) << program.screenAt(boxMs).dump();
  // 2 x 2 bass drum steps at tempo 120 (125 ms), then 3 x 1 snare step at tempo 100.
  std::vector<unsigned> codes;
  for (const FmStroke& s : FmStrokes(program.trace())) {
    if (s.ms > playMs && s.ms < playMs + 2000) codes.push_back(s.code);
  }
  EXPECT_EQ(codes, (std::vector<unsigned>{0x30, 0x30, 0x30, 0x30, 0x28, 0x28, 0x28}));
  const TextScreen& after = program.screenAt(playMs + 1900);
  EXPECT_EQ(after.text(22, 2, 8), "Takt 002") << after.dump();
  EXPECT_EQ(after.text(22, 13, 9), "Tempo 100") << after.dump();
}

// A save that fails keeps the program and the edited song and leaves the old file as it was:
// one error box, then the desktop again. Both faults hold for root too (a read-only file is
// refused as DOS refuses it; a link into a missing directory leaves nowhere to write).
TEST(WholeProgramSongsTest, ASaveThatFailsSaysSoOnceAndKeepsTheSongAndTheOldFile) {
  struct Case {
    const char* what;
    std::function<void(WholeProgram&)> prepare;
    std::string oldFile;  // NONAME.SNG afterwards
  };
  const Case cases[] = {
      {"a song file marked read-only",
       [](WholeProgram& p) {
         p.writeFile("NONAME.SNG", "0023100\r\n");
         ::chmod(p.file("NONAME.SNG").c_str(), 0444);
       },
       "0023100\r\n"},
      {"a name that leads into a missing directory",
       [](WholeProgram& p) { std::filesystem::create_symlink("missing/noname.sng", p.file("NONAME.SNG")); }, ""},
  };
  for (const Case& c : cases) {
    MakeSongEmpty();
    WholeProgram program;
    program.writeFile("klopf.ini", ShippedSettings("FM"));
    c.prepare(program);
    double t = kDesktopUpMs;
    program.type(t, kKeyAltZ);
    t = TypeText(program, t + 300, "014");
    program.type(t, kKeyTab);
    t = TypeText(program, t + kKeyGapMs, "4");
    program.type(t, kKeyTab);
    t = TypeText(program, t + kKeyGapMs, "120");
    program.type(t, kKeyEnter);
    const double saveMs = t + 300;
    program.type(saveMs, kKeyEnter);  // "noname.sng"
    const double boxMs = saveMs + 300;
    program.type(boxMs + 100, kKeyEnter);
    const double afterMs = boxMs + 600;
    program.type({{afterMs + 100, kKeyAltX}, {afterMs + 900, kKeyEnter}});
    EXPECT_EQ(program.run(), 0) << c.what;

    EXPECT_TRUE(program.screenAt(boxMs).shows("Fehler beim Schreiben in Songdatei")) << c.what << program.screenAt(boxMs).dump();
    int boxes = 0;
    bool shown = false;
    for (const auto& [ms, screen] : program.screens()) {
      const bool now = screen.shows("Fehler beim Schreiben in Songdatei");
      boxes += now && !shown;
      shown = now;
      EXPECT_FALSE(screen.shows("Songdatei kann nicht geöffnet werden!"_cp437)) << c.what << " at " << ms;
    }
    EXPECT_EQ(boxes, 1) << c.what;
    const TextScreen& after = program.screenAt(afterMs);
    EXPECT_FALSE(after.shows("Fehler")) << c.what << after.dump();
    if (c.oldFile.empty()) {
      EXPECT_FALSE(std::filesystem::exists(program.file("NONAME.SNG"))) << c.what;
    } else {
      EXPECT_EQ(ReadWholeFile(program.file("NONAME.SNG")), c.oldFile) << c.what;
    }
    ASSERT_EQ(SongLength(), 1u) << c.what;
    EXPECT_EQ(SongTable[0].Bar, "014") << c.what;
    EXPECT_EQ(SongTable[0].Repetitions, 4) << c.what;
    EXPECT_EQ(SongTable[0].Tempo, 120) << c.what;
  }
}

// "Song laden :" takes only a file that can be read, as the bar file dialog does: a name of
// none, or of a named pipe, is refused in the dialog, which stays open; Esc then leaves it, the
// song is as it was and the run goes on to its normal end.
TEST(WholeProgramSongsTest, ANameOfNoSongFileIsRefusedInTheDialogAndTheRunGoesOn) {
  struct Case {
    const char* name;
    std::function<void(WholeProgram&)> prepare;
  };
  const Case cases[] = {
      {"none.sng", [](WholeProgram&) {}},
      {"pipe.sng", [](WholeProgram& p) { ASSERT_EQ(::mkfifo(p.file("PIPE.SNG").c_str(), 0644), 0); }},
  };
  for (const Case& c : cases) {
    MakeSongEmpty();
    WholeProgram program;
    program.writeFile("klopf.ini", ShippedSettings("FM"));
    c.prepare(program);
    const double t = TypeText(program, kDesktopUpMs + 300, c.name);
    program.type(kDesktopUpMs, kKeyAltN);
    program.type(t, kKeyEnter);
    const double refusedMs = t + 200;
    program.type(refusedMs + 100, kKeyEnter);  // the box
    const double againMs = refusedMs + 400;
    program.type({{againMs + 100, kKeyEsc}, {againMs + 600, kKeyAltX}, {againMs + 1400, kKeyEnter}});
    EXPECT_EQ(program.run(), 0) << c.name;

    const TextScreen& refused = program.screenAt(refusedMs);
    EXPECT_TRUE(refused.shows("Unerlaubter Dateiname.")) << c.name << refused.dump();
    const TextScreen& again = program.screenAt(againMs);
    EXPECT_TRUE(again.shows("Song laden :")) << c.name << again.dump();
    EXPECT_FALSE(again.shows("Unerlaubter Dateiname.")) << c.name << again.dump();
    for (const auto& [ms, screen] : program.screens()) {
      EXPECT_FALSE(screen.shows("Songdatei kann nicht geöffnet werden!"_cp437)) << c.name << " at " << ms;
      EXPECT_FALSE(screen.shows("geladen")) << c.name << " at " << ms;
    }
    EXPECT_TRUE(program.screenAt(againMs + 400).shows("Takt 014")) << c.name << program.screenAt(againMs + 400).dump();
    EXPECT_EQ(SongLength(), 0u) << c.name;
  }
}

}  // namespace
