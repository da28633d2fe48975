// The steps the lessons and help texts give, typed as written in the whole program: each case
// finds its sentence in the shipped text (as it ships, CP437, lines joined) and does what it
// says. A text that tells other keys than the program takes fails here.

#include <functional>
#include <string>
#include <vector>

#include "app/tstatusinfoview.h"
#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "dialog_keys.h"
#include "text/cp437.h"

namespace {

using namespace program_test;

// The high byte is the keyboard's scan code, the low byte the character: Shift-Tab shares scan
// code 0x0F with Tab, but carries no character, where Tab carries 0x09.
constexpr std::uint16_t kKeyShiftTab = 0x0F00;
constexpr std::uint16_t kKeyAltN = 0x3100;
constexpr std::uint16_t kKeyAltO = 0x1800;
constexpr std::uint16_t kKeyAltY = 0x1500;

// A shipped text with its lines joined and every run of blanks one blank, as a reader takes a
// sentence that goes over lines.
std::string ShippedText(const std::string& name) {
  // The bytes stay in CP437 here, so a sentence to be found in the result has to be converted
  // first, or its umlauts would not match.
  const std::string text = ReadWholeFile(std::string(KLOPF_DATA_DIR) + "/" + name);
  std::string joined;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\r' || c == '\n';
    if (!blank) {
      // A blank is added only after a non-blank, so "Feld\r\n  Takt" becomes "Feld Takt". Blanks
      // at the start of the text vanish, and a run at its end leaves one.
      joined.push_back(c);
    } else if (!joined.empty() && joined.back() != ' ') {
      joined.push_back(' ');
    }
  }
  return joined;
}

// What a case saw of the program on its thread.
struct Seen {
  double atMs = 0;  // a moment the case looks at the screen
  std::vector<std::string> bars;
  std::vector<double> tempi;
  std::vector<int> recordingPhases;
  // The closure holds this object's address and is called during the run, so the Seen must stay in
  // place until run() has returned. Each call adds one entry to all three lists, and the checks
  // compare whole lists, so a look too many or too few fails as well.
  std::function<void()> keep() {
    return [this] {
      bars.push_back(BarDefinition.BarNumber);
      tempi.push_back(PlaybackSettings.Tempo);
      recordingPhases.push_back(RecordingPhase);
    };
  }
};

// Only queues keys at later and later times; nothing happens until the program runs. The last wait
// gives the load time to finish before the case types on.
void LoadLesson(DialogKeys& keys, const std::string& barFile) {
  keys.key(kKeyAltL).wait(200).text(barFile).key(kKeyEnter).wait(300);
}

// A recording without a tap, its playback, and "~N~ein" to aligning it anew: "Speichern als"
// is open with the loaded bar's number.
void RecordNothing(DialogKeys& keys) {
  // The first Esc ends the tempo phase, the second the recording before any tap. No third Esc cuts
  // the playback short: the 8000 ms let it run out, and only then can Alt-N answer the question.
  keys.key(kKeyAltU).wait(200).key(kKeyAltO).wait(200).key(kKeyEsc).wait(100).key(kKeyEsc).wait(8000);
  keys.key(kKeyAltN).wait(300);
}

// Sixteen steps without a snare or bass drum, with the hi-hat on every second one. One case wants
// this bar in the file, another wants it absent because 014 must survive.
const std::string kRecordedNothing = program_test::BarLines("014", std::vector<int>(16, 0), std::vector<int>(16, 0), "X X X X X X X X ");

// The order of use is: sentences looked up, prepare (may be null) before the run, steps to queue
// the keys, then the run, and check on what it left behind.
struct StepCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> sentences;  // shipped file, its sentence
  std::function<void(WholeProgram&)> prepare;
  std::function<void(DialogKeys&, Seen&)> steps;
  std::function<void(const WholeProgram&, const Seen&)> check;
};

TEST(WholeProgramStepsAsWrittenTest, EachStepDoesWhatItsTextSays) {
  const StepCase cases[] = {
      {"a bar of LESSON1 by its number in the Takt field",
       {{"LESSON1.LES", "Einen wählst du mit F8: zweimal Tab führt ins Feld Takt, dort die Nummer tippen und Return."},
        {"OPTIONEN.HLP", "zweimal Tab führt ins Feld Takt"}},
       nullptr,
       [](DialogKeys& keys, Seen& seen) {
         LoadLesson(keys, "lesson1.tkt");
         keys.key(kKeyF8).wait(200).key(kKeyTab, 2).text("124").key(kKeyEnter).wait(300).look(seen.keep());
       },
       [](const WholeProgram&, const Seen& seen) { EXPECT_EQ(seen.bars, std::vector<std::string>{"124"}); }},
      {"a bar of LESSON1 from the list",
       {{"LESSON1.LES", "Oder mit der Liste: F8, zweimal Umschalt-Tab, Pfeiltasten, Leertaste, Return."},
        {"OPTIONEN.HLP", "zweimal Umschalt-Tab in die Liste"}},
       nullptr,
       [](DialogKeys& keys, Seen& seen) {
         LoadLesson(keys, "lesson1.tkt");
         // The expected 114 is the bar that one press of Down reaches, so it depends on what the
         // shipped lesson holds.
         keys.key(kKeyF8).wait(200).key(kKeyShiftTab, 2).key(kKeyDown).key(kKeySpace).key(kKeyEnter).wait(300).look(seen.keep());
       },
       [](const WholeProgram&, const Seen& seen) { EXPECT_EQ(seen.bars, std::vector<std::string>{"114"}); }},
      {"the recording starts with Alt-O, also from its help",
       {{"AUFN.HLP", "Beim Öffnen hat der Knopf Hilfe den Fokus: Return zeigt diesen Text im Dialog. Alt-O (OK) startet "
                     "die Aufnahme, auch während dieser Text im Dialog steht"}},
       nullptr,
       [](DialogKeys& keys, Seen& seen) {
         keys.key(kKeyAltU).wait(200).key(kKeyEnter).wait(300).look(seen.keep());  // the help, in the dialog
         keys.key(kKeyAltO).wait(300).look(seen.keep());                            // the tempo phase
         // After the same path as in RecordNothing, the last Esc cancels "Speichern als", so this
         // case stores no bar.
         keys.key(kKeyEsc).wait(100).key(kKeyEsc).wait(8000).key(kKeyAltN).wait(300).key(kKeyEsc).wait(300);
       },
       [](const WholeProgram& program, const Seen& seen) {
         // The phase is 1 both with the help open and in the tempo phase, so it cannot tell the
         // two apart; the searches through the screens below do that.
         EXPECT_EQ(seen.recordingPhases, (std::vector<int>{1, 1}));
         bool help = false;
         for (const auto& [ms, screen] : program.screens()) help = help || screen.shows("HILFE: TAKT AUFNEHMEN");
         EXPECT_TRUE(help);
         bool tempoPhase = false;
         for (const auto& [ms, screen] : program.screens()) tempoPhase = tempoPhase || screen.shows("Esc Tempoeinstelung beenden");
         EXPECT_TRUE(tempoPhase);
       }},
      {"Esc from the recording's help ends the recording",
       {{"AUFN.HLP", "Esc bricht sie ab, auch aus diesem Text heraus."}},
       nullptr,
       [](DialogKeys& keys, Seen& seen) {
         // One Esc only: had it closed just the help, the dialog would still be on the screen and
         // the phase would not be 0.
         keys.key(kKeyAltU).wait(200).key(kKeyEnter).wait(300).key(kKeyEsc).wait(300).look(seen.keep());
         seen.atMs = keys.now();
       },
       [](const WholeProgram& program, const Seen& seen) {
         EXPECT_EQ(seen.recordingPhases, std::vector<int>{0});
         EXPECT_FALSE(program.screenAt(seen.atMs).shows("Noten ausrichten")) << program.screenAt(seen.atMs).dump();
         EXPECT_TRUE(program.screenAt(seen.atMs).shows("Takt 014")) << program.screenAt(seen.atMs).dump();
       }},
      {"the offered number stored over after the question",
       {{"AUFN.HLP", "\"Speichern als\" bietet die Nummer des geladenen Takts an (nach dem Start 014)."},
        {"AUFN.HLP", "Lässt du die angebotene stehen, fragt KLOPF \"Takt schon vorhanden. Takt überschreiben ?\": Ja "
                     "(auch Return) ersetzt den alten Takt durch die Aufnahme"}},
       nullptr,
       [](DialogKeys& keys, Seen&) {
         RecordNothing(keys);
         // The first Return accepts the offered number, the second answers the question with its
         // default, Ja.
         keys.key(kKeyEnter).wait(300).key(kKeyEnter).wait(500);
       },
       [](const WholeProgram& program, const Seen&) {
         bool asked = false;
         for (const auto& [ms, screen] : program.screens()) asked = asked || screen.shows("Takt schon vorhanden. Takt überschreiben ?"_cp437);
         EXPECT_TRUE(asked);
         EXPECT_NE(ReadWholeFile(program.file("config.tkt")).find(kRecordedNothing), std::string::npos);
       }},
      {"a new number after N",
       {{"AUFN.HLP", "Tipp eine neue ein, etwa 030, und Return."}, {"AUFN.HLP", "N fragt nach einer anderen Nummer."}},
       nullptr,
       [](DialogKeys& keys, Seen&) {
         RecordNothing(keys);
         // Return takes the offered 014 and so brings up the question; N leads back to the number,
         // where 030 is typed.
         keys.key(kKeyEnter).wait(300).key(kKeyN).wait(300).text("030").key(kKeyEnter).wait(500);
       },
       [](const WholeProgram& program, const Seen&) {
         const std::string file = ReadWholeFile(program.file("config.tkt"));
         // The recording must not have replaced 014 on the way to its new number.
         EXPECT_EQ(file.find(kRecordedNothing), std::string::npos);
         EXPECT_NE(file.find(program_test::BarLines("030", std::vector<int>(16, 0), std::vector<int>(16, 0), "X X X X X X X X ")),
                   std::string::npos);
       }},
      {"both pairs of tempo keys, stopped and playing",
       {{"OPTIONEN.HLP", "Ohne Dialog, ob der Takt spielt oder nicht: die grauen + und - Tasten, auf dem Desktop auch "
                         "+ und - der Haupttastatur (je 2, 20 bis 220; ein Tempo unter 20 senkt - nicht weiter)."}},
       nullptr,
       [](DialogKeys& keys, Seen& seen) {
         keys.key(kKeyGreyPlus).look(seen.keep()).key(kKeyMainPlus).look(seen.keep());
         // While a bar plays a key takes up to two steps.
         keys.key(kKeyF2).wait(500).key(kKeyGreyMinus).wait(600).look(seen.keep());
         // At about tempo 80 a step lasts some 188 ms, so 600 ms cover the two steps a key may
         // take.
         keys.key(kKeyMainMinus).wait(600).look(seen.keep()).key(kKeyEsc).wait(200);
         // The dialog accepts a 10, below the 20 where the keys stop, which sets up the two
         // presses of minus that must change nothing.
         keys.key(kKeyAltQ).wait(200).key(kKeyTab, 3).text("10").key(kKeyEnter).wait(200);
         keys.key(kKeyGreyMinus).look(seen.keep()).key(kKeyMainMinus).look(seen.keep());
       },
       [](const WholeProgram&, const Seen& seen) { EXPECT_EQ(seen.tempi, (std::vector<double>{82, 84, 82, 80, 10, 10})); }},
      {"where a bar of 14 steps ends under its count guide",
       {{"LESSON9.LES", "bei 948 steht über dem Takt \"1 2 3 4 1 2 3\". Sie läuft aber über das Ende des Takts hinaus "
                        "weiter; wo er endet, zeigt die X-Zeile der Hi-Hat: ihr letztes X ist die \"3\"."}},
       nullptr,
       [](DialogKeys& keys, Seen& seen) {
         LoadLesson(keys, "lesson9.tkt");
         keys.key(kKeyF8).wait(200).key(kKeyTab, 2).text("948").key(kKeyEnter).wait(300).look(seen.keep());
         seen.atMs = keys.now();
       },
       [](const WholeProgram& program, const Seen& seen) {
         // Stops this check if another bar is loaded, as the columns below fit only 948.
         ASSERT_EQ(seen.bars, std::vector<std::string>{"948"});
         const TextScreen& screen = program.screenAt(seen.atMs);  // the grid at (20, 4) on the screen
         EXPECT_EQ(screen.text(4, 20, 14), "1 2 3 4 1 2 3 ") << screen.dump();
         // The 14 steps fill columns 20 to 33. From column 34 on the count guide must still show
         // something, while the hi-hat row must be blank.
         EXPECT_NE(screen.text(4, 34, 18).find_first_not_of(' '), std::string::npos) << screen.dump();
         EXPECT_EQ(screen.text(5, 20, 14), "X X X X X X X ") << screen.dump();
         EXPECT_EQ(screen.text(5, 34, 18), std::string(18, ' ')) << screen.dump();
         // The last X stands at offset 12 of the row, thus in column 20 + 12 = 32, and the guide
         // above it must read 3.
         EXPECT_EQ(screen.text(4, 32, 1), "3");
       }},
      {"a shorter fill brings the next one early",
       {{"LESSON7.LES", "Hat ein Fill weniger Schritte als der Groove (etwa 12 statt 16), kommt die nächste Eins früher, "
                        "als du zählst"}},
       [](WholeProgram& program) {
         program.writeFile("klopf.ini", ShippedSettings("FM"));
         // Bass drum alone in 014 and snare alone in 012, so each stroke tells which bar it came
         // from.
         program.writeFile("config.tkt", program_test::BarLines("014", std::vector<int>(16, 0), std::vector<int>(16, 99), std::string(16, 'X')) +
                                             program_test::BarLines("012", std::vector<int>(12, 99), std::vector<int>(12, 0), std::string(12, 'X')));
         // Each row is the bar, one repetition and tempo 80: 16 + 12 + 16 = 44 steps.
         program.writeFile("FILL.SNG", "014180 \r\n012180 \r\n014180 \r\n");
       },
       [](DialogKeys& keys, Seen&) {
         keys.key(kKeyAltN).wait(200).text("fill.sng").key(kKeyEnter).wait(300).key(kKeyEnter).wait(200);
         // 44 steps of about 188 ms take some 8.3 seconds, so the song is through before the wait
         // ends.
         keys.key(kKeyAltY).wait(12000);
       },
       [](const WholeProgram& program, const Seen&) {
         std::vector<unsigned> codes;
         for (const FmStroke& stroke : FmStrokes(program.trace())) codes.push_back(stroke.code);
         // Guards the indexes below, which would otherwise read past the end.
         ASSERT_GE(codes.size(), 44u);
         // 16 bass drums, 12 snares, then the next row's one at step 28, not 32.
         EXPECT_EQ(codes[15], 0x31u);
         // 0x28 is the snare and 0x30 the bass drum, each with the hi-hat's 0x01 added.
         EXPECT_EQ(codes[16], 0x29u);
         EXPECT_EQ(codes[27], 0x29u);
         EXPECT_EQ(codes[28], 0x31u);
       }},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [file, sentence] : c.sentences) {
      // A missing sentence is reported without stopping, so the steps are still tried.
      EXPECT_NE(ShippedText(file).find(cp437::fromUtf8(sentence)), std::string::npos) << file << ": " << sentence;
    }
    WholeProgram program;
    program.writeFile("klopf.ini", ShippedSettings("FM"));
    // Runs after the common settings are written, so a case can replace them.
    if (c.prepare) c.prepare(program);
    Seen seen;
    DialogKeys keys(program, kDesktopUpMs, 60);
    // Called before the run: it sets atMs at once, while the looks it queues fill the lists later.
    c.steps(keys, seen);
    keys.quit();
    // A bad exit code ends the whole test, so the cases after it are not run.
    ASSERT_EQ(program.run(), 0);
    c.check(program, seen);
  }
}

}  // namespace
