// Practice in the whole program, in virtual time: drum pad hits written into a named pipe (the
// MIDI input KLOPF_MIDI_IN reads) at known offsets from the steps of a playing bar are timed
// against the steps as they sounded, into the KLOPF_TIMING file, the result window after Esc and
// the practice log; a song's hits the same at its end; a recording's taps against their grid;
// with no hit nothing opens and nothing is written.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "pc/keyboard.h"
#include "common/practice_settings.h"
#include "dialog_keys.h"
#include "text/cp437.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

constexpr std::uint8_t kPadBass = 36;   // General MIDI bass drum
constexpr std::uint8_t kPadSnare = 38;  // General MIDI snare
constexpr std::uint16_t kKeyAltN = 0x3100;
constexpr std::uint16_t kKeyAltY = 0x1500;
constexpr std::uint16_t kKeyAltO = 0x1800;
constexpr std::uint16_t kKey0 = 0x0B30;
constexpr std::uint16_t kKey3 = 0x0433;

constexpr const char* kTimeHits = "[Schlaege]\r\nMessen=J\r\n";
// A playback of bar 014 and one of another bar before this run.
constexpr const char* kEarlierLog =
    "2027-01-04 12:43;014 (config.tkt);80;10;+5.0;9.9;61\r\n"
    "2027-01-05 09:00;001 (config.tkt);80;3;+1.0;2.0;100\r\n";

// A drum pad on a named pipe: each note-on is written at an emulated time on the program's
// thread, which then waits until its key is in the keyboard buffer, so that the note arrives
// at exactly that moment.
class PadPipe {
 public:
  explicit PadPipe(const WholeProgram& program) : path_(program.file("pads")) { ::mkfifo(path_.c_str(), 0600); }
  ~PadPipe() {
    if (fd_ >= 0) ::close(fd_);
  }
  PadPipe(const PadPipe&) = delete;
  PadPipe& operator=(const PadPipe&) = delete;

  const std::string& path() const { return path_; }

  void hitAt(WholeProgram& program, double ms, std::uint8_t note) {
    program.at(ms, [this, note] {
      if (fd_ < 0) fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      const std::uint8_t noteOn[] = {0x99, note, 100};
      ASSERT_EQ(::write(fd_, noteOn, sizeof noteOn), static_cast<ssize_t>(sizeof noteOn));
      const pc::Keyboard& keyboard = *pc::Machine::current()->find<pc::Keyboard>();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!keyboard.inputWaiting() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      ASSERT_TRUE(keyboard.inputWaiting()) << "the note never became a key";
    });
  }

 private:
  std::string path_;
  int fd_ = -1;
};

struct PadHit {
  int step;       // of the playback, counted from its first step
  double offset;  // ms after the step's start
  std::uint8_t note;
};

// Bar 014 (16 steps, tempo 80) from F2, bars 1 and 2, bass drum and snare, late and early.
const std::vector<PadHit> kHits = {{2, 12, kPadBass},   {5, -8, kPadSnare}, {9, 30, kPadBass},
                                   {13, -25, kPadSnare}, {18, 3, kPadBass},  {21, -40, kPadBass}};
constexpr double kF2Ms = kDesktopUpMs;
constexpr int kEscStep = 26;

// The start of every step: the writes of the steps' VoiceCodes (bar 014 has a hi-hat on each).
std::vector<double> StepStarts(const std::vector<TraceEntry>& trace, double fromMs) {
  std::vector<double> starts;
  for (const FmRegisterWrite& w : FmWrites(trace)) {
    if (w.reg == 0xBD && w.value != 0x20 && (w.value & 0x20) != 0 && w.ms >= fromMs) starts.push_back(w.ms);
  }
  return starts;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class WholeProgramPracticeTest : public ::testing::Test {
 protected:
  // A program that times hits, bar 014 played from F2 and stopped with Esc, ended a second after
  // `quitMs` (0: after Esc).
  void SetUpBarRun(WholeProgram& program, const PadPipe& pipe, double escMs, double quitMs = 0) {
    program.writeFile("klopf.ini", ShippedSettings("FM"));
    program.writeFile("ueben.ini", kTimeHits);
    program.writeFile("ueben.log", kEarlierLog);
    program.setEnvironment("KLOPF_MIDI_IN", pipe.path());
    program.setEnvironment("KLOPF_TIMING", program.file("hits.csv"));
    const double endMs = std::max(escMs, quitMs) + 1000;
    program.type({{kF2Ms, kKeyF2}, {escMs, kKeyEsc}, {endMs, kKeyAltX}, {endMs + 1000, kKeyEnter}});
  }

  // When each step starts in such a run: a run without hits shows it (the hits change none).
  std::vector<double> StepStartsOfTheRun(double escMs) {
    WholeProgram program;
    PadPipe pipe(program);
    SetUpBarRun(program, pipe, escMs);
    EXPECT_EQ(program.run(), 0);
    EXPECT_FALSE(std::filesystem::exists(program.file("hits.csv"))) << "no hit, no file";
    EXPECT_EQ(ReadWholeFile(program.file("ueben.log")), kEarlierLog) << "no hit, no line";
    EXPECT_FALSE(program.screenAt(escMs + 500).shows("Timing")) << program.screenAt(escMs + 500).dump();
    return StepStarts(program.trace(), kF2Ms);
  }
};

TEST_F(WholeProgramPracticeTest, PadHitsAreTimedAgainstTheStepsIntoTheFileTheWindowAndTheLog) {
  const double escMs = kF2Ms + 3 + kEscStep * kStepMsAtTempo80 + 40;
  const std::vector<double> starts = StepStartsOfTheRun(escMs);
  ASSERT_GT(starts.size(), static_cast<std::size_t>(kEscStep));

  WholeProgram program;
  PadPipe pipe(program);
  SetUpBarRun(program, pipe, escMs);
  for (const PadHit& hit : kHits) pipe.hitAt(program, starts[static_cast<std::size_t>(hit.step)] + hit.offset, hit.note);
  ASSERT_EQ(program.run(), 0);

  // time_s from the first step, the bar's number, the step within the bar, the offset.
  const std::vector<std::string> csv = LinesOf(ReadWholeFile(program.file("hits.csv")));
  ASSERT_EQ(csv.size(), kHits.size() + 1);
  EXPECT_EQ(csv[0], "time_s,drum,bar,step,offset_ms,tempo,gap");
  for (std::size_t i = 0; i < kHits.size(); ++i) {
    const PadHit& hit = kHits[i];
    char expected[96];
    std::snprintf(expected, sizeof expected, "%.4f,%c,014,%d,%.3f,80,0",
                  (starts[static_cast<std::size_t>(hit.step)] - starts[0] + hit.offset) / 1000,
                  hit.note == kPadBass ? 'B' : 'S', hit.step % 16, hit.offset);
    EXPECT_EQ(csv[i + 1], expected);
  }

  // Offsets 12, -8, 30, -25, 3, -40: mean -4.67, standard deviation 23.13, 2 of 6 within
  // 10 ms and 3 within 20 ms.
  const TextScreen& window = program.screenAt(escMs + 500);
  for (const char* text : {"Timing", "6 Schläge: Bass 4, Snare 2", "Mittel -4,7 ms (vor dem Schlag)",
                           "Streuung 23,1 ms", "innerhalb 10 ms: 33 %", "innerhalb 20 ms: 50 %",
                           "Verlauf: Mittel je 2 Takte", "1-2 -4,7", "Übungen mit Takt 014",
                           "jetzt 80 6 -4,7 ms 23,1 ms 33 %", "04.01.2027 12:43 80 10 +5,0 ms 9,9 ms 61 %"}) {
    EXPECT_TRUE(window.shows(cp437::fromUtf8(text))) << text << "\n" << window.dump();
  }
  EXPECT_FALSE(window.shows("05.01.2027")) << "another bar's practice";
  EXPECT_FALSE(program.screenAt(escMs + 1000 - 1).shows("In den stillen Takten"));

  const std::vector<std::string> log = LinesOf(ReadWholeFile(program.file("ueben.log")));
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].substr(16), ";014 (config.tkt);80;6;-4.7;23.1;33") << log[2];
}

// Esc or Alt-F3 closes the window, and Esc stops nothing else; a playback without hits opens
// none, and the window of the playback before stays closed.
TEST_F(WholeProgramPracticeTest, EscOrAltF3ClosesTheWindow) {
  WholeProgram program;
  PadPipe pipe(program);
  const double escMs = kF2Ms + 3 + 10 * kStepMsAtTempo80 + 40;
  const double againMs = escMs + 600;
  const double secondEscMs = againMs + 10 * kStepMsAtTempo80;
  SetUpBarRun(program, pipe, escMs, secondEscMs + 900);
  pipe.hitAt(program, kF2Ms + 3 + 4 * kStepMsAtTempo80 + 5, kPadSnare);
  pipe.hitAt(program, againMs + 3 + 4 * kStepMsAtTempo80 + 5, kPadSnare);
  // Esc while a bar plays takes effect after the step of its pass (up to 188 ms and a stroke).
  program.type({{escMs + 400, kKeyAltF3}, {againMs, kKeyF2}, {secondEscMs, kKeyEsc}, {secondEscMs + 400, kKeyEsc},
                {secondEscMs + 600, kKeyF2}, {secondEscMs + 900, kKeyEsc}});
  ASSERT_EQ(program.run(), 0);
  for (const double shownMs : {escMs + 350, secondEscMs + 350}) {
    EXPECT_TRUE(program.screenAt(shownMs).shows("Timing")) << program.screenAt(shownMs).dump();
  }
  for (const double closedMs : {escMs + 500, secondEscMs + 550, secondEscMs + 1300}) {
    EXPECT_FALSE(program.screenAt(closedMs).shows("Timing")) << program.screenAt(closedMs).dump();
    EXPECT_TRUE(program.screenAt(closedMs).shows("Takt 014 Tempo 80"));
  }
}

// A song's hits are timed the same, and the window opens at its end.
TEST_F(WholeProgramPracticeTest, ASongsHitsAreShownAtItsEnd) {
  WholeProgram program;
  PadPipe pipe(program);
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  program.writeFile("ueben.ini", kTimeHits);
  program.setEnvironment("KLOPF_MIDI_IN", pipe.path());
  program.writeFile("S.SNG", "0141080\r\n");  // bar 014 once at tempo 80
  double t = kDesktopUpMs + 300;
  program.type(kDesktopUpMs, kKeyAltN);
  for (char c : std::string("s.sng")) program.type(t += 40, static_cast<std::uint8_t>(c));
  program.type(t += 40, kKeyEnter);
  const double playMs = t + 500;
  program.type({{playMs - 200, kKeyEnter}, {playMs, kKeyAltY}});
  for (int step : {3, 7, 11}) pipe.hitAt(program, playMs + step * kStepMsAtTempo80 + 20, step == 7 ? kPadSnare : kPadBass);
  const double endMs = playMs + 17 * kStepMsAtTempo80;
  program.type({{endMs + 500, kKeyEsc}, {endMs + 800, kKeyAltX}, {endMs + 1600, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  const TextScreen& window = program.screenAt(endMs + 400);
  EXPECT_TRUE(window.shows(cp437::fromUtf8("3 Schläge: Bass 2, Snare 1"))) << window.dump();
  EXPECT_TRUE(window.shows(cp437::fromUtf8("Übungen mit diesem Song"))) << window.dump();
  const std::vector<std::string> log = LinesOf(ReadWholeFile(program.file("ueben.log")));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(";Song 014;80;3;"), std::string::npos) << log[0];
}

// F9 while a bar plays sounds only with HitsSound; F9 while nothing plays sounds as ever.
TEST_F(WholeProgramPracticeTest, HitsSoundLetsF9SoundWhileABarPlays) {
  for (const bool hitsSound : {false, true}) {
    SCOPED_TRACE(hitsSound);
    WholeProgram program;
    program.writeFile("klopf.ini", ShippedSettings("FM"));
    program.writeFile("config.tkt", BarLines("014", std::vector<int>(16, 0), std::vector<int>(16, 0), std::string(32, ' ')));
    program.writeFile("ueben.ini", std::string("[Schlaege]\r\nHoerbar=") + (hitsSound ? "J" : "N") + "\r\n");
    const double hitMs = kF2Ms + 3 + 5 * kStepMsAtTempo80 + 100;
    const double escMs = hitMs + 600;
    program.type({{kF2Ms, kKeyF2}, {hitMs, kKeyF9}, {escMs, kKeyEsc}, {escMs + 300, kKeyF9},
                  {escMs + 1000, kKeyAltX}, {escMs + 2000, kKeyEnter}});
    ASSERT_EQ(program.run(), 0);
    int bassStrokes = 0;
    for (const FmStroke& s : FmStrokes(program.trace())) bassStrokes += (s.code & 0x10) != 0 ? 1 : 0;
    EXPECT_EQ(bassStrokes, hitsSound ? 2 : 1);
  }
}

// The recording's taps against the sixteenths they were aligned to, before the question: the
// first tap is step 0; a second tap in step 8 is dropped by the aligning and named.
TEST_F(WholeProgramPracticeTest, ARecordingShowsItsTapsAgainstTheGridAndTheDroppedOnes) {
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  program.writeFile("ueben.ini", kTimeHits);
  const double dialogMs = kDesktopUpMs;
  const double tempoMs = dialogMs + 200;
  const double firstTapMs = tempoMs + 400;
  auto step = [&](int k, double offset) { return firstTapMs + k * kStepMsAtTempo80 + offset; };
  const double escMs = step(15, 0) + 900;
  const double windowMs = escMs + 300;
  const double questionMs = windowMs + 300;
  program.type({{dialogMs, kKeyAltU}, {tempoMs, kKeyAltO}, {tempoMs + 200, kKeyEsc},
                {firstTapMs, kKeyF9}, {step(1, 20), kKeyF10}, {step(2, -30), kKeyF9}, {step(4, 50), kKeyF10},
                {step(8, -4), kKeyF9}, {step(8, 30), kKeyF9},
                {escMs, kKeyEsc}, {windowMs + 100, kKeyEsc}, {questionMs, kKeyAltN},
                {questionMs + 300, kKey0}, {questionMs + 350, kKey3}, {questionMs + 400, kKey0},
                {questionMs + 450, kKeyEnter}, {questionMs + 1000, kKeyAltX}, {questionMs + 1800, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);
  // Offsets 0, 20, -30, 50, -4, 30: mean 11.0.
  const TextScreen& window = program.screenAt(windowMs);
  for (const char* text : {"Timing der Aufnahme", "6 Schläge: Bass 4, Snare 2", "Mittel +11,0 ms (hinter dem Schlag)",
                           "Beim Ausrichten weggefallen: 6. Bass +30,0 ms"}) {
    EXPECT_TRUE(window.shows(cp437::fromUtf8(text))) << text << "\n" << window.dump();
  }
  EXPECT_FALSE(window.shows("Takt neu Ausrichten ?"));
  EXPECT_TRUE(program.screenAt(questionMs - 50).shows("Takt neu Ausrichten ?")) << program.screenAt(questionMs - 50).dump();
  EXPECT_FALSE(std::filesystem::exists(program.file("ueben.log"))) << "a recording is no playback";
}

// F6 opens "Üben": what OK keeps is in force at once and in ueben.ini for the next start; Hilfe
// shows its help inside the dialog, Abbruch changes nothing; the menu Hilfe has the text too.
TEST_F(WholeProgramPracticeTest, TheDialogKeepsItsSettingsAndShowsItsHelp) {
  constexpr std::uint16_t kKeyF6 = 0x4000;
  constexpr std::uint16_t kKeyAltH = 0x2300;
  constexpr std::uint16_t kKeyEnd = 0x4F00;
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  PracticeSettingsRecord inForce;
  DialogKeys keys(program, kDesktopUpMs);
  keys.key(kKeyF6).wait(200).key(kKeySpace).key(kKeyTab, 3).text("3").key(kKeyTab).text("60").key(kKeyEnter).wait(300);
  keys.look([&] { inForce = PracticeSettings; });
  const double dialogAgainMs = keys.wait(200).key(kKeyF6).wait(300).now();
  const double helpMs = keys.key(kKeyAltH).wait(300).now();
  keys.key(kKeyEsc).wait(200).key(kKeyTab).key(kKeySpace).key(kKeyEsc).wait(300);
  keys.look([&] { EXPECT_EQ(PracticeSettings, inForce) << "Abbruch changes nothing"; });
  const double menuHelpMs = keys.key(kKeyAltH).wait(200).key(kKeyEnd).key(kKeyEnter).wait(300).now();
  keys.quit();
  ASSERT_EQ(program.run(), 0);
  PracticeSettings = PracticeSettingsRecord{};

  EXPECT_TRUE(inForce.TimeHits);
  EXPECT_EQ(inForce.ClickEvery, 3);
  EXPECT_EQ(inForce.SwingPercent, 60);
  EXPECT_FALSE(inForce.HitsSound || inForce.ClickOn || inForce.TrainerOn || inForce.GapOn);
  const std::string file = ReadWholeFile(program.file("ueben.ini"));
  EXPECT_NE(file.find("[Schlaege]\r\nMessen=J\r\nHoerbar=N\r\n[Klick]\r\nAn=N\r\nAlle=3\r\n[Swing]\r\nProzent=60\r\n"),
            std::string::npos)
      << file;
  EXPECT_EQ(ReadWholeFile(program.file("klopf.ini")), ShippedSettings("FM")) << "klopf.ini stays as it is";
  const TextScreen& dialog = program.screenAt(dialogAgainMs - 10);
  for (const char* text : {"Üben", "[X] Schläge messen", "[ ] F9 und F10 klingen beim Spielen", "Swing 60 %",
                           "Trainer von 80 bis 120 um 2 alle 4 Takte", "Stille Takte 4 Takte spielen, dann 4 Takte still"}) {
    EXPECT_TRUE(dialog.shows(cp437::fromUtf8(text))) << text << "\n" << dialog.dump();
  }
  EXPECT_TRUE(program.screenAt(helpMs - 10).shows(cp437::fromUtf8("HILFE: ÜBEN"))) << program.screenAt(helpMs - 10).dump();
  EXPECT_TRUE(program.screenAt(menuHelpMs - 10).shows("UEBEN.HLP")) << program.screenAt(menuHelpMs - 10).dump();
}

}  // namespace
