// The drum computer end to end: the real klopf in a tmux pane, started in a program directory
// of its own, played and ended with the keys a user presses.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "program_directory.h"
#include "record_bar_steps.h"
#include "tmux_session.h"

namespace {

using e2e::ProgramDirectory;
using e2e::TmuxSession;

// The pane's lines that hold `text`.
std::string lineWith(const std::string& screen, const std::string& text) {
  const std::size_t at = screen.find(text);
  if (at == std::string::npos) return {};
  const std::size_t begin = screen.rfind('\n', at) + 1;
  return screen.substr(begin, screen.find('\n', at) - begin);
}

// Alt-X, then the Return that the closing notice waits for, and the program's end.
void QuitAtTheDesktop(TmuxSession& tmux) {
  tmux.sendKeys({"M-x"});
  ASSERT_TRUE(tmux.waitFor("Return drücken")) << tmux.capture();
  tmux.sendKeys({"Enter"});
  EXPECT_TRUE(tmux.waitFor("[exit 0]")) << tmux.capture();
}

TEST(KlopfTest, PictureThenDesktopStartPlayFasterStopAndQuit) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  TmuxSession tmux("cd '" + directory.path() + "' && ./klopf", 100, 30, "KLOPF_AUDIO=null");

  // First the start picture, as rows of half blocks, then the desktop.
  std::string halfBlocks;
  for (int i = 0; i < 80; ++i) halfBlocks += "\u2580";
  ASSERT_TRUE(tmux.waitFor(halfBlocks)) << tmux.capture();
  ASSERT_TRUE(tmux.waitFor("Takt  Taktliste  Optionen  Aufnehmen  Song  Hilfe")) << tmux.capture();
  EXPECT_EQ(tmux.capture().find(halfBlocks), std::string::npos);
  EXPECT_TRUE(tmux.waitFor("Alt-X Exit  F2 Start  Esc Stop  F5 Save  F7 DB  +  -  F9 B  F10 S")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("Takt 014   Tempo  80  DB-Off            Beton-Off  Gleichz-Off FM")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("12341234123412341234123412341234")) << tmux.capture();

  tmux.sendKeys({"F2"});
  // The rolled pattern appears under the hi-hat row.
  EXPECT_TRUE(tmux.waitFor("B   B   B   B   ")) << tmux.capture();
  tmux.sendKeys({"KP+"});
  EXPECT_TRUE(tmux.waitFor("Tempo  82")) << tmux.capture();

  // Playing, the note mark walks along its row; after Esc it stands still.
  const std::string markers = lineWith(tmux.capture(), "\u266B");
  std::string moved;
  for (int i = 0; i < 20 && (moved.empty() || moved == markers); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    moved = lineWith(tmux.capture(), "\u266B");
  }
  EXPECT_NE(moved, markers) << tmux.capture();
  tmux.sendKeys({"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string stopped = tmux.capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(tmux.capture(), stopped);

  tmux.sendKeys({"M-x"});
  ASSERT_TRUE(tmux.waitFor("Return drücken")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor(std::string(65, '='))) << tmux.capture();
  tmux.sendKeys({"Enter"});
  EXPECT_TRUE(tmux.waitFor("[exit 0]")) << tmux.capture();
}

// A user edits the bar: the second step's bass slider dragged with the mouse (its number field
// follows while the button is still down), the first step's number typed, and the bar saved
// under a new number; the bar file on the disk holds it.
TEST(KlopfTest, EditABarAndSaveItUnderANewNumber) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  TmuxSession tmux("cd '" + directory.path() + "' && ./klopf", 100, 30, "KLOPF_AUDIO=null");
  ASSERT_TRUE(tmux.waitFor("Takt 014   Tempo  80")) << tmux.capture();

  tmux.sendKeys({"M-e"});
  ASSERT_TRUE(tmux.waitFor("Editieren von Takt 014")) << tmux.capture();
  // The editor is centred: its second row's bass slider on screen line 7, the indicator of
  // the value 0 in column 10; nine cells on is the value 50.
  tmux.mouse(TmuxSession::Mouse::Press, 10, 7);
  tmux.mouse(TmuxSession::Mouse::Drag, 19, 7);
  EXPECT_TRUE(tmux.waitFor(" 50 ")) << tmux.capture();
  tmux.mouse(TmuxSession::Mouse::Release, 19, 7);

  tmux.sendKeys({"BTab", "BTab", "BTab"});  // from the dragged slider back to the first row's bass field
  tmux.sendText("42");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitFor("Speichern als")) << tmux.capture();
  tmux.sendText("077");
  tmux.sendKeys({"Enter"});
  EXPECT_TRUE(tmux.waitFor("Takt 077")) << tmux.capture();

  std::ifstream file(directory.path() + "/config.tkt", std::ios::binary);
  const std::string bars((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(bars.find("077  15 00000000000000000000000000000000\r\n"
                      "        42500000990000009900000099000000\r\n"
                      "        X X X X X X X X X X X X X X X X \r\n"),
            std::string::npos)
      << bars;

  QuitAtTheDesktop(tmux);
}

// The screen line of the pane that holds `text`, counted from the menu bar's line; -1 if none.
int rowOf(const std::string& screen, const std::string& text) {
  const std::size_t menu = screen.find("Takt  Taktliste");
  const std::size_t at = screen.find(text);
  if (menu == std::string::npos || at == std::string::npos) return -1;
  const std::size_t menuLine = screen.rfind('\n', menu) + 1;
  return static_cast<int>(std::count(screen.begin() + static_cast<std::ptrdiff_t>(menuLine),
                                     screen.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// A user sets tempo 120 in "Optionen", then opens the start settings beside the desktop and
// moves, zooms and closes their window with the mouse on its frame.
TEST(KlopfTest, OptionsTempo120AndTheStartSettingsWindow) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  TmuxSession tmux("cd '" + directory.path() + "' && ./klopf", 100, 30, "KLOPF_AUDIO=null");
  ASSERT_TRUE(tmux.waitFor("Takt 014   Tempo  80")) << tmux.capture();

  tmux.sendKeys({"M-q"});
  ASSERT_TRUE(tmux.waitFor("Optionen \u2550")) << tmux.capture();
  tmux.sendKeys({"Tab", "Tab", "Tab"});  // from O~K~ past Abbruch and "Takt" to "Tempo"
  tmux.sendText("120");
  tmux.sendKeys({"Enter"});
  EXPECT_TRUE(tmux.waitFor("Takt 014   Tempo 120")) << tmux.capture();

  tmux.sendKeys({"M-w"});
  ASSERT_TRUE(tmux.waitFor("KLOPF.INI")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("Config=config.tkt")) << tmux.capture();
  EXPECT_EQ(rowOf(tmux.capture(), "KLOPF.INI"), 3) << tmux.capture();
  // The title bar dragged two lines down.
  tmux.mouse(TmuxSession::Mouse::Press, 40, 3);
  tmux.mouse(TmuxSession::Mouse::Drag, 40, 5);
  tmux.mouse(TmuxSession::Mouse::Release, 40, 5);
  for (int i = 0; i < 50 && rowOf(tmux.capture(), "KLOPF.INI") != 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(rowOf(tmux.capture(), "KLOPF.INI"), 5) << tmux.capture();
  // The zoom icon, three cells from the right corner, fills the desktop.
  tmux.mouse(TmuxSession::Mouse::Press, 75, 5);
  tmux.mouse(TmuxSession::Mouse::Release, 75, 5);
  for (int i = 0; i < 50 && rowOf(tmux.capture(), "KLOPF.INI") != 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(rowOf(tmux.capture(), "KLOPF.INI"), 1) << tmux.capture();
  // The close icon at the left corner.
  tmux.mouse(TmuxSession::Mouse::Press, 3, 1);
  tmux.mouse(TmuxSession::Mouse::Release, 3, 1);
  for (int i = 0; i < 50 && rowOf(tmux.capture(), "KLOPF.INI") != -1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(rowOf(tmux.capture(), "KLOPF.INI"), -1) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("Takt 014   Tempo 120")) << tmux.capture();

  QuitAtTheDesktop(tmux);
}

// A user practises: F6 turns "Schläge messen" on, F9 typed along a playing bar is timed, Esc
// shows the result and adds the hits to the KLOPF_TIMING file, each within half a step of one.
TEST(KlopfTest, HitsTypedAlongABarAreTimedAndShown) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  const std::string timing = directory.path() + "/hits.csv";
  TmuxSession tmux("cd '" + directory.path() + "' && ./klopf", 100, 30, "KLOPF_AUDIO=null KLOPF_TIMING='" + timing + "'");
  ASSERT_TRUE(tmux.waitFor("Takt 014   Tempo  80")) << tmux.capture();
  tmux.sendKeys({"F6"});
  ASSERT_TRUE(tmux.waitFor("[ ] Schläge messen")) << tmux.capture();
  tmux.sendKeys({"Space", "Enter"});
  ASSERT_TRUE(tmux.waitFor("Takt 014   Tempo  80")) << tmux.capture();

  constexpr int kHits = 6;
  tmux.sendKeys({"F2"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int i = 0; i < kHits; ++i) {
    tmux.sendKeys({"F9"});
    std::this_thread::sleep_for(std::chrono::milliseconds(376));  // two steps at tempo 80
  }
  tmux.sendKeys({"Escape"});
  ASSERT_TRUE(tmux.waitFor("6 Schläge: Bass 6, Snare 0")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("Übungen mit Takt 014")) << tmux.capture();
  std::ifstream in(timing);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "time_s,drum,bar,step,offset_ms,tempo,gap");
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    const std::size_t offsetAt = line.find(',', line.find(',', line.find(',', line.find(',') + 1) + 1) + 1) + 1;
    EXPECT_LE(std::abs(std::stod(line.substr(offsetAt))), 94.0) << line;
  }
  EXPECT_EQ(lines, kHits);
  tmux.sendKeys({"Escape"});
  EXPECT_TRUE(tmux.waitFor("Takt 014   Tempo  80")) << tmux.capture();
  EXPECT_EQ(tmux.capture().find("Schläge:"), std::string::npos) << tmux.capture();

  QuitAtTheDesktop(tmux);
}

// A user loads the first lesson through "Taktliste Laden": its first bar comes in and its text
// opens in a window below the bar grid, which stays in sight.
TEST(KlopfTest, LoadingALessonOpensItsTextBesideTheDesktop) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  TmuxSession tmux("cd '" + directory.path() + "' && ./klopf", 100, 30, "KLOPF_AUDIO=null");
  ASSERT_TRUE(tmux.waitFor("Takt 014   Tempo  80")) << tmux.capture();

  tmux.sendKeys({"M-l"});
  ASSERT_TRUE(tmux.waitFor("Taktdatei laden :")) << tmux.capture();
  tmux.sendText("LESSON1.TKT");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitFor("LESSON1.les")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("LEKTION 1")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("Takt 104   Tempo  80")) << tmux.capture();
  const std::string screen = tmux.capture();
  EXPECT_EQ(rowOf(screen, "LESSON1.les"), 10) << screen;
  EXPECT_NE(rowOf(screen, "12341234"), -1) << screen;

  // The lesson file is read-only for the bar commands.
  tmux.sendKeys({"F5"});
  EXPECT_TRUE(tmux.waitFor("Speichern in LESSON*.* Dateien")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("nicht erlaubt !")) << tmux.capture();
  tmux.sendKeys({"Enter"});

  QuitAtTheDesktop(tmux);
}

// A file size limit's signal does not end the program (its writes fail instead); the host's
// notices go to klopf.log while the desktop is shown and come on the normal screen after it.
TEST(KlopfTest, SigxfszIsIgnoredAndNoticesWaitInTheLogUntilTheEnd) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  TmuxSession tmux("cd '" + directory.path() + "' && ./klopf", 100, 30,
                   "KLOPF_AUDIO=null KLOPF_COLORS=abc");
  ASSERT_TRUE(tmux.waitFor("Takt  Taktliste  Optionen  Aufnehmen  Song  Hilfe")) << tmux.capture();
  const std::string notice = "klopf: KLOPF_COLORS \"abc\" is none of 8, 16, 256, truecolor; using";
  EXPECT_EQ(tmux.capture().find("KLOPF_COLORS"), std::string::npos) << tmux.capture();
  std::string logged;
  std::getline(std::ifstream(directory.path() + "/klopf.log"), logged);
  EXPECT_EQ(logged.rfind(notice, 0), 0u) << logged;

  tmux.signalProgram(SIGXFSZ);
  tmux.sendKeys({"F2"});
  EXPECT_TRUE(tmux.waitFor("B   B   B   B   ")) << tmux.capture();
  EXPECT_EQ(tmux.paneFlag("alternate_on"), "1");

  tmux.sendKeys({"M-x"});
  ASSERT_TRUE(tmux.waitFor("Return drücken")) << tmux.capture();
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitFor("[exit 0]")) << tmux.capture();
  const std::string screen = tmux.capture();
  EXPECT_LT(screen.find(notice), screen.find("[exit 0]")) << screen;
}

// A signal that ends the program gives the terminal back, with the log's notices after it.
TEST(KlopfTest, ASignalGivesTheTerminalBackWithTheNotices) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  TmuxSession tmux("cd '" + directory.path() + "' && ./klopf", 100, 30,
                   "KLOPF_AUDIO=null KLOPF_COLORS=abc");
  ASSERT_TRUE(tmux.waitFor("Takt  Taktliste  Optionen  Aufnehmen  Song  Hilfe")) << tmux.capture();
  tmux.sendKeys({"F2"});
  ASSERT_TRUE(tmux.waitFor("B   B   B   B   ")) << tmux.capture();
  tmux.signalProgram(SIGUSR1);
  ASSERT_TRUE(tmux.waitFor("[exit " + std::to_string(128 + SIGUSR1) + "]")) << tmux.capture();
  ASSERT_TRUE(tmux.waitFor("speed")) << tmux.capture();  // stty's report is complete
  const std::string screen = tmux.capture();
  EXPECT_NE(screen.find("klopf: KLOPF_COLORS \"abc\""), std::string::npos) << screen;
  EXPECT_NE(screen.find("isig icanon"), std::string::npos) << screen;
  EXPECT_EQ(tmux.modesLeftOn(), "");
}

// Too small a terminal shows the request instead of the desktop, and the desktop once it fits.
TEST(KlopfTest, ATerminalTooSmallShowsTheDesktopOnceItFits) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  TmuxSession tmux("cd '" + directory.path() + "' && ./klopf", 80, 24, "KLOPF_AUDIO=null");
  ASSERT_TRUE(tmux.waitFor("Please enlarge the terminal to at least 80 x 25 (it is 80 x 24)")) << tmux.capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // the desktop is up behind the request
  EXPECT_EQ(tmux.capture().find("Takt  Taktliste"), std::string::npos) << tmux.capture();
  tmux.resize(80, 25);
  EXPECT_TRUE(tmux.waitFor("Takt  Taktliste  Optionen  Aufnehmen  Song  Hilfe")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("Alt-X Exit  F2 Start  Esc Stop")) << tmux.capture();
  EXPECT_EQ(tmux.capture().find("enlarge"), std::string::npos) << tmux.capture();
  QuitAtTheDesktop(tmux);
}

// A terminal that cannot place the cursor is refused at once, in one line.
TEST(KlopfTest, ADumbTerminalIsRefused) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  TmuxSession tmux("cd '" + directory.path() + "' && ./klopf", 100, 30, "KLOPF_AUDIO=null TERM=dumb");
  ASSERT_TRUE(tmux.waitFor("[exit 1]")) << tmux.capture();
  const std::string screen = tmux.capture();
  EXPECT_NE(screen.find("klopf: the terminal (TERM=dumb) cannot place the cursor"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Takt"), std::string::npos) << screen;
  EXPECT_EQ(tmux.paneFlag("alternate_on"), "0");
}

}  // namespace

namespace {

// A user records eight strokes against the click at tempo 40 and stores them, plays a song
// file, and prints the bar file to the printer file KLOPF_PRINTER names.
TEST(KlopfTest, RecordABarPlayASongAndPrintTheBarFile) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ProgramDirectory directory;
  std::ofstream(directory.path() + "/PLAY.SNG", std::ios::binary) << "014280 \r\n";
  const std::string printer = directory.path() + "/printer.txt";
  TmuxSession tmux("cd '" + directory.path() + "' && ./klopf", 100, 30,
                   "KLOPF_AUDIO=null KLOPF_PRINTER='" + printer + "'");
  ASSERT_TRUE(tmux.waitFor("Takt 014   Tempo  80")) << tmux.capture();

  std::string bars;
  ASSERT_NO_FATAL_FAILURE(e2e::RecordBar055AtTempo40(
      tmux, directory.path(), [&](auto start) { e2e::TypeEightStrokes(tmux, start); }, bars));
  EXPECT_NE(bars.find(e2e::kEightStrokesBar), std::string::npos) << bars;

  // The song is empty, so it is chosen first; its row plays bar 014 twice at tempo 80.
  tmux.sendKeys({"M-y"});
  ASSERT_TRUE(tmux.waitFor("Song laden :")) << tmux.capture();
  tmux.sendText("play.sng");
  tmux.sendKeys({"Enter"});
  EXPECT_TRUE(tmux.waitFor("Takt 014   Tempo  80")) << tmux.capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(2 * 16 * 188 + 500));  // the song reads keys until it ends

  tmux.sendKeys({"M-r"});
  ASSERT_TRUE(tmux.waitFor("Drucker eingeschalten ?", std::chrono::seconds(10))) << tmux.capture();
  tmux.sendKeys({"Enter"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::ifstream printed(printer, std::ios::binary);
  const std::string printout((std::istreambuf_iterator<char>(printed)), std::istreambuf_iterator<char>());
  EXPECT_NE(printout.find("        Takt : 014\r\n"), std::string::npos) << printout;
  EXPECT_NE(printout.find("        Takt : 055\r\n        X   X   X   X   X   X   X   X   \r\n"
                          "          S   S   S   S                 \r\n"),
            std::string::npos)
      << printout;

  QuitAtTheDesktop(tmux);
}

}  // namespace
