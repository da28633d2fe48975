// The practice settings file ueben.ini: what the dialog writes is read back at the next start;
// a value that cannot be read gives that setting's default and one line naming it, never an
// end of the program; a missing file or key leaves the defaults.

#include "config/practice_settings_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "common/practice_settings.h"
#include "program_test_support.h"

namespace {

using program_test::DosLines;
using program_test::ReadWholeFile;
using program_test::ScratchDir;
using program_test::WriteWholeFile;

// What the code writes to the standard error output while it runs.
std::string StandardErrorOf(const std::function<void()>& code) {
  ScratchDir dir;
  // Text still buffered from before must go to the real error output, not into the capture.
  std::fflush(stderr);
  // Keeps a second descriptor on the real error output, because dup2 replaces the one behind
  // stderr.
  const int saved = ::dup(STDERR_FILENO);
  std::FILE* capture = std::fopen(dir.file("stderr").c_str(), "w");
  ::dup2(::fileno(capture), STDERR_FILENO);
  code();
  // Has to come before the descriptor is put back, or buffered text would miss the capture file.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::fclose(capture);
  // The text is read into the result before the scratch directory goes out of scope.
  return ReadWholeFile(dir.file("stderr"));
}

// PracticeSettings is global, so it is reset before and after each test; otherwise values read
// here would reach other tests in the same process.
class PracticeSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { PracticeSettings = PracticeSettingsRecord{}; }
  void TearDown() override { PracticeSettings = PracticeSettingsRecord{}; }
  ScratchDir dir;
};

TEST_F(PracticeSettingsFileTest, WhatIsWrittenIsReadBack) {
  PracticeSettings.TimeHits = true;
  PracticeSettings.ClickEvery = 3;
  PracticeSettings.SwingPercent = 66;
  PracticeSettings.TrainerOn = true;
  // A start tempo above the end tempo is valid, as the trainer can also go down; it must come back
  // unchanged and not swapped.
  PracticeSettings.TrainerStartTempo = 140;
  PracticeSettings.TrainerEndTempo = 90;
  PracticeSettings.TrainerStep = 5;
  PracticeSettings.TrainerEveryBars = 2;
  PracticeSettings.GapOn = true;
  PracticeSettings.GapPlayBars = 3;
  PracticeSettings.GapSilentBars = 1;
  // A copy for the comparison, since the global record is cleared before reading.
  const PracticeSettingsRecord written = PracticeSettings;
  ASSERT_TRUE(WritePracticeSettings(dir.file("ueben.ini")));
  // Pins the names, the order and the J/N flags of the file. Settings the test leaves alone, such
  // as Hoerbar and the click's An, are written too.
  EXPECT_EQ(ReadWholeFile(dir.file("ueben.ini")),
            DosLines({"[Schlaege]", "Messen=J", "Hoerbar=N", "[Klick]", "An=N", "Alle=3", "[Swing]", "Prozent=66",
                      "[Trainer]", "An=J", "Von=140", "Bis=90", "Um=5", "Alle=2", "[Stille]", "An=J", "Spielen=3",
                      "Still=1"}));
  // Without this reset the final comparison would hold even if nothing were read.
  PracticeSettings = PracticeSettingsRecord{};
  EXPECT_EQ(StandardErrorOf([&] { ReadPracticeSettings(dir.file("ueben.ini")); }), "");
  EXPECT_EQ(PracticeSettings, written);
}

// A bad value costs only its own setting: with Alle=vier the click interval falls back to 4, but
// An=J beside it is still taken, and Bis=200 survives a bad Von=5.
TEST_F(PracticeSettingsFileTest, ABadValueGivesItsDefaultAndOneLine) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::function<bool(const PracticeSettingsRecord&)> holds;
    // Searched for as a part of the output, so text before it is left open; the row with
    // unreadable bytes therefore names no section.
    const char* line;  // of the standard error output; nullptr: none
  };
  const Case cases[] = {
      {"a flag that is neither J nor N", {"[Schlaege]", "Messen=ja"}, [](auto& s) { return !s.TimeHits; },
       "[Schlaege] Messen=ja cannot be read; the default N is taken"},
      {"a number that is none", {"[Klick]", "An=J", "Alle=vier"}, [](auto& s) { return s.ClickOn && s.ClickEvery == 4; },
       "[Klick] Alle=vier cannot be read; the default 4 is taken"},
      {"a number outside its range", {"[Swing]", "Prozent=90"}, [](auto& s) { return s.SwingPercent == 50; },
       "[Swing] Prozent=90 cannot be read; the default 50 is taken"},
      {"a tempo below 20", {"[Trainer]", "Von=5", "Bis=200"},
       [](auto& s) { return s.TrainerStartTempo == 80 && s.TrainerEndTempo == 200; },
       "[Trainer] Von=5 cannot be read; the default 80 is taken"},
      {"a trailing blank", {"[Stille]", "Spielen=8 "}, [](auto& s) { return s.GapPlayBars == 4; },
       "[Stille] Spielen=8  cannot be read; the default 4 is taken"},
      {"missing keys and a section of its own", {"[Anderes]", "Messen=J", "[Stille]", "Still=2"},
       [](auto& s) { return !s.TimeHits && s.GapSilentBars == 2; }, nullptr},
      {"bytes that are no text", {"\x01\xFF[Klick]\x7F", "Alle=\xFF\xFE"}, [](auto& s) { return s.ClickEvery == 4; },
       "Alle=\xFF\xFE cannot be read; the default 4 is taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the defaults, so a value left by the case before cannot satisfy its
    // check.
    PracticeSettings = PracticeSettingsRecord{};
    WriteWholeFile(dir.file("ueben.ini"), DosLines(c.lines));
    const std::string said = StandardErrorOf([&] { ReadPracticeSettings(dir.file("ueben.ini")); });
    EXPECT_TRUE(c.holds(PracticeSettings));
    if (c.line == nullptr) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.line), std::string::npos) << said;
      // Exactly one line break: the bad value is reported once, and the good keys beside it cause
      // no message.
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
  }
}

// The scratch directory belongs to the fixture and is new for this test, so no ueben.ini exists.
// That is a normal start and gives no message.
TEST_F(PracticeSettingsFileTest, NoFileLeavesTheDefaults) {
  EXPECT_EQ(StandardErrorOf([&] { ReadPracticeSettings(dir.file("ueben.ini")); }), "");
  EXPECT_EQ(PracticeSettings, PracticeSettingsRecord{});
  // The defaults must also count as no change to playback.
  EXPECT_FALSE(PracticeChangesPlayback());
}

}  // namespace
