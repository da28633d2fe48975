// The options, load-bar and accent dialogs in the whole program, typed as a user does. The
// options dialog opens with its O~K~ button focused; Tab goes Abbruch, Takt, Tempo, Wdh., the
// three check boxes, the bar list and Human Error.

#include <string>

#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "dialog_keys.h"
#include "text/cp437.h"

namespace {

using namespace program_test;

constexpr int kTabsToBar = 2;
constexpr int kTabsToTempo = 3;
constexpr int kTabsToList = 8;

struct Values {
  std::string bar;
  double tempo = 0;
  int repetitions = 0, humanError = 0, accentBeat = -1, accentCycle = -1;
  bool db = false;
};

std::function<void()> keep(Values& values) {
  return [&values] {
    values.bar = BarDefinition.BarNumber;
    values.tempo = PlaybackSettings.Tempo;
    values.repetitions = PlaybackSettings.Repetitions;
    values.humanError = PlaybackSettings.HumanError;
    values.db = PlaybackSettings.DbOn;
    values.accentBeat = PlaybackSettings.AccentBeat;
    values.accentCycle = PlaybackSettings.AccentCycle;
  };
}

// Tempo 120 and O~K~: the status line says so, and F2 plays steps 125 timer ticks apart.
TEST(WholeProgramPlaybackDialogsTest, Tempo120FromTheOptionsPlaysSteps125TicksApart) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  DialogKeys keys(program, kDesktopUpMs);
  keys.key(kKeyAltQ).key(kKeyTab, kTabsToTempo).text("120").key(kKeyEnter).wait(200);
  const double playMs = keys.now();
  keys.key(kKeyF2).wait(2000).key(kKeyEsc).quit();
  ASSERT_EQ(program.run(), 0);
  EXPECT_TRUE(program.screenAt(playMs - 10).shows("Tempo 120")) << program.screenAt(playMs - 10).dump();
  std::vector<FmStroke> strokes = FmStrokes(program.trace());
  std::erase_if(strokes, [&](const FmStroke& s) { return s.ms < playMs; });
  ASSERT_GE(strokes.size(), 10u);
  for (std::size_t i = 1; i < strokes.size(); ++i) EXPECT_EQ(strokes[i].ticksSincePrevious, 125) << i;
}

// The list's second bar, taken with Space, then O~K~; the other bar file has it too.
TEST(WholeProgramPlaybackDialogsTest, ABarChosenFromTheListBecomesTheCurrentBar) {
  WholeProgram program;
  Values values;
  DialogKeys keys(program, kDesktopUpMs);
  keys.key(kKeyF8).wait(100);
  const double openMs = keys.now();
  keys.key(kKeyTab, kTabsToList).key(kKeyDown).key(kKeySpace).wait(100);
  const double chosenMs = keys.now();
  keys.key(kKeyEnter).wait(200).look(keep(values)).quit();
  ASSERT_EQ(program.run(), 0);
  EXPECT_TRUE(program.screenAt(openMs).shows("Takt laden")) << program.screenAt(openMs).dump();
  // The "Takt" field: dialog (20, 5) on the desktop, field (2, 2) in it, a blank before the text.
  EXPECT_EQ(program.screenAt(chosenMs).text(1 + 5 + 2, 20 + 2 + 1, 3), "004") << program.screenAt(chosenMs).dump();
  EXPECT_EQ(values.bar, "004");
  EXPECT_TRUE(program.screenAt(keys.now() - 100).shows("Takt 004"));
}

TEST(WholeProgramPlaybackDialogsTest, AFourCharacterNumberInTheListArrivesCutToThree) {
  WholeProgram program;
  program.writeFile("config.tkt", BarLines("014", std::vector<int>(16, 0), std::vector<int>(16, 99), std::string(16, 'X')) +
                                      BarLines("1234", std::vector<int>(16, 0), std::vector<int>(16, 0), std::string(16, 'X')));
  DialogKeys keys(program, kDesktopUpMs);
  keys.key(kKeyAltQ).key(kKeyTab, kTabsToList).key(kKeyDown).key(kKeySpace).wait(100);
  const double chosenMs = keys.now();
  keys.key(kKeyEsc).quit();
  ASSERT_EQ(program.run(), 0);
  const TextScreen& screen = program.screenAt(chosenMs);
  EXPECT_EQ(screen.text(8, 22, 5), " 123 ") << screen.dump();
}

// A list of 20,000 bars: Ctrl-PgDn reaches the last, which Space and O~K~ load.
TEST(WholeProgramPlaybackDialogsTest, TheLastOf20000BarsIsChosenFromTheList) {
  WholeProgram program;
  const std::vector<std::string> numbers = ManyBarNumbers(20000);
  std::string bars = BarLines("014", {70, 10}, {95, 5}, "XX");
  for (const std::string& number : numbers) bars += BarLines(number, {1, 2, 3}, {4, 5, 6}, "X X");
  program.writeFile("config.tkt", bars);
  Values values;
  DialogKeys keys(program, kDesktopUpMs);
  keys.key(kKeyF8).wait(100).key(kKeyTab, kTabsToList).key(kKeyCtrlPgDn).key(kKeySpace).wait(100);
  const double chosenMs = keys.now();
  keys.key(kKeyEnter).wait(200).look(keep(values)).quit();
  ASSERT_EQ(program.run(), 0);
  EXPECT_EQ(program.screenAt(chosenMs).text(8, 23, 3), numbers.back()) << program.screenAt(chosenMs).dump();
  EXPECT_EQ(values.bar, numbers.back());
  EXPECT_EQ(BarDefinition.LastStep, 2);
}

// A number that is not in the file, answered "~N~ein": the bar stays, the other fields apply.
TEST(WholeProgramPlaybackDialogsTest, ANewNumberAnsweredNoKeepsTheBarAndAppliesTheRest) {
  WholeProgram program;
  Values values;
  DialogKeys keys(program, kDesktopUpMs);
  keys.key(kKeyAltQ).key(kKeyTab, kTabsToBar).text("999").key(kKeyTab).text("100").key(kKeyTab).text("2");
  keys.key(kKeyTab).key(kKeySpace).key(kKeyTab, 4).text("7").key(kKeyEnter).wait(200);
  const double questionMs = keys.now();
  keys.key(kKeyN).wait(200).look(keep(values)).key(kKeyAltQ).wait(200);
  const double againMs = keys.now();
  keys.key(kKeyEsc).quit();
  ASSERT_EQ(program.run(), 0);
  const TextScreen& question = program.screenAt(questionMs);
  EXPECT_TRUE(question.shows("Takt nicht vorhanden, neuen Takt erstellen ?")) << question.dump();
  EXPECT_TRUE(question.shows(cp437::fromUtf8("Bestätigung"))) << question.dump();
  EXPECT_EQ(values.bar, "014");
  EXPECT_EQ(values.tempo, 100);
  EXPECT_EQ(values.repetitions, 2);
  EXPECT_TRUE(values.db);
  EXPECT_EQ(values.humanError, 7);
  const TextScreen& again = program.screenAt(againMs);
  EXPECT_EQ(again.text(8, 22, 5), " 014 ") << again.dump();
  EXPECT_TRUE(again.shows("[X] DB on")) << again.dump();
}

// "~J~a" opens the bar editor on the current bar; "~S~ichern" and O~K~ in "Speichern als"
// store it under the new number, which is then the current bar.
TEST(WholeProgramPlaybackDialogsTest, ANewNumberAnsweredYesOpensTheEditorToStoreTheBarUnderIt) {
  WholeProgram program;
  Values values;
  DialogKeys keys(program, kDesktopUpMs);
  keys.key(kKeyAltQ).key(kKeyTab, kTabsToBar).text("999").key(kKeyEnter).wait(200).key(kKeyJ).wait(200);
  const double editorMs = keys.now();
  keys.key(kKeyEnter).wait(200).key(kKeyEnter).wait(300).look(keep(values));
  const double afterMs = keys.now();
  keys.quit();
  ASSERT_EQ(program.run(), 0);
  EXPECT_TRUE(program.screenAt(editorMs).shows("Editieren von Takt")) << program.screenAt(editorMs).dump();
  EXPECT_EQ(values.bar, "999");
  EXPECT_TRUE(program.screenAt(afterMs).shows("Takt 999")) << program.screenAt(afterMs).dump();
  const std::string file = ReadWholeFile(program.file("config.tkt"));
  const std::size_t bar014 = file.find("014  15 ");
  const std::size_t bar999 = file.find("999  15 ");
  ASSERT_NE(bar014, std::string::npos);
  ASSERT_NE(bar999, std::string::npos) << file;
  EXPECT_EQ(file.substr(bar999 + 3, 3 * 42 - 3), file.substr(bar014 + 3, 3 * 42 - 3)) << "the same bar";
}

// "~J~a" and then Esc in the editor: the bar that was current stays, with no message and
// without the default bar.
TEST(WholeProgramPlaybackDialogsTest, ANewNumberWhoseEditorIsCancelledKeepsTheBar) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  const std::string bars = BarLines("014", {10, 20, 30, 40, 50, 60, 70, 80}, {1, 2, 3, 4, 5, 6, 7, 8}, "X X X X ");
  program.writeFile("config.tkt", bars);
  Values values;
  int lastStep = -1;
  DialogKeys keys(program, kDesktopUpMs);
  keys.key(kKeyF8).key(kKeyTab, kTabsToBar).text("999").key(kKeyEnter).wait(200).key(kKeyJ).wait(200);
  const double editorMs = keys.now();
  keys.key(kKeyEsc).wait(300);
  const double afterMs = keys.now();
  keys.look(keep(values)).look([&lastStep] { lastStep = BarDefinition.LastStep; }).quit();
  ASSERT_EQ(program.run(), 0);
  EXPECT_TRUE(program.screenAt(editorMs).shows("Editieren von Takt")) << program.screenAt(editorMs).dump();
  const TextScreen& after = program.screenAt(afterMs);
  EXPECT_FALSE(after.shows("nicht in dieser Taktdatei")) << after.dump();
  EXPECT_TRUE(after.shows("Takt 014")) << after.dump();
  EXPECT_EQ(values.bar, "014");
  EXPECT_EQ(lastStep, 7);
  EXPECT_EQ(ReadWholeFile(program.file("config.tkt")), bars);
}

// Refused entries keep the dialog open with the range message; Abbruch then changes nothing.
TEST(WholeProgramPlaybackDialogsTest, TempoZeroAndAnEmptyFieldAreRefusedAndCancelChangesNothing) {
  struct RefusalCase {
    int tabs;
    const char* typed;  // after the field's text was selected; "" empties it
    const char* message;  // up to "und": the upper bound wraps to the box's next line
    const char* upper;
  };
  const RefusalCase cases[] = {
      {kTabsToTempo, "0", "Wert liegt nicht zwischen 1 und", "220"},
      {kTabsToTempo, "221", "Wert liegt nicht zwischen 1 und", "220"},
      {kTabsToTempo + 1, "", "Wert liegt nicht zwischen 1 und", "8"},
      {kTabsToList + 1, "21", "Wert liegt nicht zwischen 0 und", "20"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.typed);
    WholeProgram program;
    Values values;
    DialogKeys keys(program, kDesktopUpMs);
    keys.key(kKeyAltQ).key(kKeyTab, c.tabs);
    if (*c.typed == '\0') keys.key(kKeyBackspace);
    keys.text(c.typed).key(kKeyEnter).wait(200);
    const double refusedMs = keys.now();
    keys.key(kKeyEnter).wait(100);
    const double stillOpenMs = keys.now();
    keys.key(kKeyEsc).wait(200).look(keep(values)).quit();
    ASSERT_EQ(program.run(), 0);
    // (the box's two blanks after "zwischen" read as one)
    const TextScreen& refused = program.screenAt(refusedMs);
    EXPECT_TRUE(refused.shows(c.message)) << refused.dump();
    EXPECT_TRUE(refused.shows("Fehler") && refused.shows(c.upper)) << refused.dump();
    EXPECT_TRUE(program.screenAt(stillOpenMs).shows("Optionen")) << program.screenAt(stillOpenMs).dump();
    EXPECT_EQ(values.tempo, 80);
    EXPECT_EQ(values.repetitions, 4);
    EXPECT_EQ(values.humanError, 0);
  }
}

TEST(WholeProgramPlaybackDialogsTest, F7KeepsTheDbBoxInStep) {
  WholeProgram program;
  DialogKeys keys(program, kDesktopUpMs);
  keys.key(kKeyF7).key(kKeyAltQ).wait(100);
  const double openMs = keys.now();
  keys.key(kKeyEsc).key(kKeyF7).key(kKeyAltQ).wait(100);
  const double reopenedMs = keys.now();
  keys.key(kKeyEsc).quit();
  ASSERT_EQ(program.run(), 0);
  EXPECT_TRUE(program.screenAt(openMs).shows("[X] DB on")) << program.screenAt(openMs).dump();
  EXPECT_TRUE(program.screenAt(reopenedMs).shows("[ ] DB on")) << program.screenAt(reopenedMs).dump();
}

// The accent dialog opens with Abbruch focused; Tab goes to the first field.
struct AccentCase {
  const char* what;
  std::string sound;
  const char* beat;   // typed over the field's text; "" empties it
  const char* cycle;
  std::vector<const char*> messages;  // in order, each closed with Return
  bool cancelAgain;                   // Esc in the dialog that follows the first message
  int beatAfter, cycleAfter;
  const char* status;
};

void typeOver(DialogKeys& keys, const char* text) {
  keys.key(kKeyTab);
  if (*text == '\0') keys.key(kKeyBackspace);
  keys.text(text);
}

TEST(WholeProgramPlaybackDialogsTest, TheAccentDialogKeepsTheBeatWithinTheCycle) {
  const char* const orderError = "Eingabefehler. Zweiter Wert darf nicht kleiner sein !";
  const char* const midiOnly = "Betonungen werden leider nur bei Midi-Klangeinstellung unterstützt !";
  const AccentCase cases[] = {
      {"3 of 2, then cancelled", "FM", "3", "2", {orderError}, true, 0, 16, "Beton-Off"},
      {"both fields empty", "FM", "", "", {}, false, 0, 4, "Beton-Off"},
      {"1 of 4 with FM sound", "FM", "1", "4", {midiOnly}, false, 1, 4, "Beton-On"},
      {"2 of 8 with MIDI", "MIDI", "2", "8", {}, false, 2, 8, "Beton-On"},
  };
  for (const AccentCase& c : cases) {
    SCOPED_TRACE(c.what);
    WholeProgram program;
    program.setEnvironment("BLASTER", "A220 I5 D1 H5 T6");
    program.writeFile("klopf.ini", ShippedSettings(c.sound, true));
    Values values;
    DialogKeys keys(program, kDesktopUpMs);
    keys.key(kKeyAltB);
    typeOver(keys, c.beat);
    keys.key(kKeyTab);
    if (*c.cycle == '\0') keys.key(kKeyBackspace);
    keys.text(c.cycle).key(kKeyEnter).wait(200);
    std::vector<double> messageMs;
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      messageMs.push_back(keys.now());
      keys.key(kKeyEnter).wait(200);
    }
    const double againMs = keys.now();
    if (c.cancelAgain) keys.key(kKeyEsc).wait(200);
    const double afterMs = keys.now();
    keys.look(keep(values)).quit();
    ASSERT_EQ(program.run(), 0);
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      const TextScreen& box = program.screenAt(messageMs[i]);
      EXPECT_TRUE(box.shows(cp437::fromUtf8(c.messages[i]))) << box.dump();
      EXPECT_TRUE(box.shows("Information")) << box.dump();
    }
    if (c.cancelAgain) {
      const TextScreen& again = program.screenAt(againMs);
      EXPECT_TRUE(again.shows("Betonung einstellen")) << again.dump();
      EXPECT_EQ(again.text(1 + 8 + 2, 22 + 21, 4), " 3  ") << again.dump();
      EXPECT_EQ(again.text(1 + 8 + 3, 22 + 7, 4), " 2  ") << again.dump();
    }
    const TextScreen& after = program.screenAt(afterMs);
    EXPECT_FALSE(after.shows("Betonung einstellen")) << after.dump();
    EXPECT_FALSE(after.shows("Information")) << after.dump();
    EXPECT_TRUE(after.shows(c.status)) << after.dump();
    EXPECT_EQ(values.accentBeat, c.beatAfter);
    EXPECT_EQ(values.accentCycle, c.cycleAfter);
  }
}

}  // namespace

namespace {

// In the loop an emptied cycle field reads as 0; cancelled there, the cycle is the one before
// the dialog, which the next accent dialog shows.
TEST(WholeProgramPlaybackDialogsTest, AccentsCancelledInTheLoopKeepTheCycleOfBefore) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  Values values;
  DialogKeys keys(program, kDesktopUpMs);
  keys.key(kKeyAltB).key(kKeyTab).text("3").key(kKeyTab).text("2").key(kKeyEnter).wait(200).key(kKeyEnter).wait(200);
  keys.key(kKeyTab, 2).key(kKeyBackspace).key(kKeyEnter).wait(200);
  const double secondErrorMs = keys.now();
  keys.key(kKeyEnter).wait(200).key(kKeyEsc).wait(200).look(keep(values)).key(kKeyAltB).wait(200);
  const double reopenedMs = keys.now();
  keys.key(kKeyEsc).quit();
  ASSERT_EQ(program.run(), 0);
  EXPECT_TRUE(program.screenAt(secondErrorMs).shows("Eingabefehler. Zweiter Wert darf nicht kleiner sein !"))
      << program.screenAt(secondErrorMs).dump();
  EXPECT_EQ(values.accentBeat, 0);
  EXPECT_EQ(values.accentCycle, 16);
  const TextScreen& reopened = program.screenAt(reopenedMs);
  EXPECT_EQ(reopened.text(1 + 8 + 3, 22 + 7, 4), " 16 ") << reopened.dump();
}

}  // namespace
