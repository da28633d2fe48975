// The terminal display end to end: klopf-keyecho in a tmux pane shows the PC key codes and mouse
// events it reads, the screen's glyphs and colours, and gives the terminal back on every way out.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/temp_path.h"
#include "tmux_session.h"

namespace {

using e2e::TmuxSession;

class KeyechoTest : public testing::Test {
 protected:
  // Skipping here keeps the test body from running, so the tests need no check of their own.
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
  static std::string program() { return KLOPF_KEYECHO; }
};

// Each expected line appears, in this order, below the previous one.
void expectLinesInOrder(TmuxSession& tmux, std::initializer_list<std::string> lines) {
  // The last line is waited for, then one capture serves the whole search. The list must not be
  // empty. A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_TRUE(tmux.waitFor(*std::prev(lines.end()))) << tmux.capture();
  const std::string screen = tmux.capture();
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = screen.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << screen;
    // The search goes on behind each hit, so a string listed twice must be on the screen twice. A
    // miss leaves the position alone, and the later lines are still checked.
    if (found != std::string::npos) at = found + line.size();
  }
}

TEST_F(KeyechoTest, KeysArriveWithTheirPcKeyCodes) {
  TmuxSession tmux(program());
  ASSERT_TRUE(tmux.waitFor("klopf-keyecho")) << tmux.capture();
  tmux.sendKeys({"F2", "F10", "M-b", "M-1", "KP+", "+", "KP-", "-", "Escape", "BTab", "C-Left", "PPage", "Enter"});
  // The letters go as literal text, since they are no tmux key names.
  tmux.sendText("äÖß");
  // The low byte is the character, in code page 437 for the umlauts (84 is ä), and 00 for keys
  // without one such as F2. The high byte tells keys with the same character apart: + is 2B both
  // times, with 4E from the keypad and 0D from the main block.
  expectLinesInOrder(tmux, {"key 3C00", "key 4400", "key 3000", "key 7800", "key 4E2B +", "key 0D2B +",
                            "key 4A2D -", "key 0C2D -", "key 011B", "key 0F00", "key 7300", "key 4900",
                            "key 1C0D", "key 2884 ä", "key 2799 Ö", "key 0CE1 ß"});
}

TEST_F(KeyechoTest, MouseClicksAndDragsArriveAtTheirCells) {
  TmuxSession tmux(program());
  ASSERT_TRUE(tmux.waitFor("klopf-keyecho")) << tmux.capture();
  tmux.mouse(TmuxSession::Mouse::Press, 10, 5);
  tmux.mouse(TmuxSession::Mouse::Drag, 12, 6);
  tmux.mouse(TmuxSession::Mouse::Release, 12, 6);
  tmux.mouse(TmuxSession::Mouse::Press, 12, 6);
  tmux.mouse(TmuxSession::Mouse::Release, 12, 6);
  // The second press is on another cell than the first and counts as a plain click; this third one
  // repeats its cell without a wait and is the double click.
  tmux.mouse(TmuxSession::Mouse::Press, 12, 6);
  // The "\n" pins the end of the plain click's line; without it the line ending in "double" would
  // match as well.
  expectLinesInOrder(tmux, {"mouse down 10,5 buttons 1", "mouse move 12,6 buttons 1", "mouse up 12,6 buttons 0",
                            "mouse down 12,6 buttons 1\n", "mouse up 12,6 buttons 0",
                            "mouse down 12,6 buttons 1 double"});
}

TEST_F(KeyechoTest, TheScreenShowsCp437GlyphsAndItsColours) {
  TmuxSession tmux(program());
  ASSERT_TRUE(tmux.waitFor("klopf-keyecho")) << tmux.capture();
  // In code page 437 the note, the triangle and the arrows have codes below 20 hex, which a
  // terminal takes as control characters, so they show that the screen's bytes are translated.
  EXPECT_NE(tmux.capture().find("klopf-keyecho ♫ ► ↑↓ Tasten: äöüß ÄÖÜ ─┼─ ▒"), std::string::npos) << tmux.capture();
  const std::string coloured = tmux.capture(true);
  // Indices of the 256-colour cube, 16 + 36r + 6g + b with steps 0 to 5: 231 is 5,5,5, 19 is
  // 0,0,3, and 203 below is 5,1,1.
  EXPECT_NE(coloured.find("\x1b[38;5;231m\x1b[48;5;19m klopf-keyecho"), std::string::npos);  // white on blue
  EXPECT_NE(coloured.find("\x1b[48;5;203mblink: x"), std::string::npos);  // the blink bit: light red background
}

TEST_F(KeyechoTest, GraphicsModeShowsHalfBlocksInTrueColour) {
  TmuxSession tmux(program(), 100, 30, "KLOPF_COLORS=truecolor");
  ASSERT_TRUE(tmux.waitFor("klopf-keyecho")) << tmux.capture();
  tmux.sendKeys({"F8"});
  // This capture has no colour sequences, which could otherwise stand between the blocks and break
  // up the run.
  ASSERT_TRUE(tmux.waitFor("▀▀▀▀▀▀▀▀▀▀")) << tmux.capture();
  // 38 sets the foreground, which in an upper half block is the upper of the cell's two pixels.
  EXPECT_NE(tmux.capture(true).find("38;2;0;0;170"), std::string::npos);  // the blue bar, 24-bit
  tmux.sendKeys({"a"});  // any key goes back to text mode
  EXPECT_TRUE(tmux.waitFor("klopf-keyecho")) << tmux.capture();
}

// The header's blue background while the colour table fades: some step between blue and black.
TEST_F(KeyechoTest, PaletteWritesOfAFadeShow) {
  TmuxSession tmux(program(), 100, 30, "KLOPF_COLORS=truecolor");
  ASSERT_TRUE(tmux.waitFor("klopf-keyecho")) << tmux.capture();
  // Cut off before the blue value, so that it matches the header at every step of the fade while
  // red and green stay 0.
  const std::string before = "\x1b[48;2;0;0;";
  ASSERT_NE(tmux.capture(true).find(before + "170m klopf-keyecho"), std::string::npos);
  tmux.sendKeys({"F9"});
  bool sawAStep = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // No sleep between captures, as a step may be short; running tmux for each one paces the loop,
  // and the deadline ends it if no step is seen.
  while (!sawAStep && std::chrono::steady_clock::now() < deadline) {
    const std::string screen = tmux.capture(true);
    const std::size_t at = screen.find(before);
    if (at != std::string::npos) {
      // atoi stops at the "m" behind the number: "85m klopf" gives 85. Both ends of the fade, 170
      // and 0, do not count as a step.
      const int blue = std::atoi(screen.c_str() + at + before.size());
      sawAStep = blue > 0 && blue < 170;
    }
  }
  EXPECT_TRUE(sawAStep);
  EXPECT_TRUE(tmux.waitFor(before + "170m klopf-keyecho", std::chrono::seconds(5), true));  // mode 3 again
}

// One way for the program to end and what the pane must show afterwards; `what` only labels
// failures.
struct Ending {
  const char* what;
  int signal;       // 0: a key ends it
  // Sent only when `signal` is 0.
  const char* key;
  // The status as the shell's $? gives it: 128 plus the number after a signal, so 143 for SIGTERM
  // (15).
  int status;
  bool leavesText;  // an ordinary end leaves the PC screen's text behind, as DOS does
};

// Every signal whose default ends a process (the faults SIGSEGV, SIGBUS, SIGFPE and SIGILL,
// which a sanitizer takes over, are sent on a pseudo terminal in the host tests).
TEST_F(KeyechoTest, TheTerminalIsGivenBackOnEveryWayOut) {
  // SIGKILL has no row because no program can catch it and tidy up.
  const Ending endings[] = {
      {"SIGTERM", SIGTERM, "", 128 + SIGTERM, false},
      {"SIGINT", SIGINT, "", 128 + SIGINT, false},
      {"SIGHUP", SIGHUP, "", 128 + SIGHUP, false},
      {"SIGQUIT", SIGQUIT, "", 128 + SIGQUIT, false},
      {"SIGUSR1", SIGUSR1, "", 128 + SIGUSR1, false},
      {"SIGUSR2", SIGUSR2, "", 128 + SIGUSR2, false},
      {"SIGALRM", SIGALRM, "", 128 + SIGALRM, false},
      {"SIGPIPE", SIGPIPE, "", 128 + SIGPIPE, false},
      {"SIGXCPU", SIGXCPU, "", 128 + SIGXCPU, false},
      {"SIGVTALRM", SIGVTALRM, "", 128 + SIGVTALRM, false},
      {"SIGPROF", SIGPROF, "", 128 + SIGPROF, false},
      {"SIGTRAP", SIGTRAP, "", 128 + SIGTRAP, false},
      {"SIGSYS", SIGSYS, "", 128 + SIGSYS, false},
      {"SIGIO", SIGIO, "", 128 + SIGIO, false},
      {"SIGPWR", SIGPWR, "", 128 + SIGPWR, false},
      {"SIGSTKFLT", SIGSTKFLT, "", 128 + SIGSTKFLT, false},
      {"SIGRTMIN", SIGRTMIN, "", 128 + SIGRTMIN, false},
      {"SIGRTMAX", SIGRTMAX, "", 128 + SIGRTMAX, false},
      {"std::exit", 0, "M-x", 3, true},
      {"abort", 0, "M-a", 128 + SIGABRT, false},
  };
  for (const Ending& ending : endings) {
    TmuxSession tmux(program());
    ASSERT_TRUE(tmux.waitFor("klopf-keyecho")) << tmux.capture();
    // The modes must be on beforehand, or finding them off at the end would prove nothing.
    ASSERT_EQ(tmux.paneFlag("alternate_on"), "1");
    ASSERT_EQ(tmux.paneFlag("mouse_sgr_flag"), "1");
    if (ending.signal != 0) {
      tmux.signalProgram(ending.signal);
    } else {
      tmux.sendKeys({ending.key});
    }
    ASSERT_TRUE(tmux.waitFor("[exit " + std::to_string(ending.status) + "]")) << ending.what << "\n" << tmux.capture();
    ASSERT_TRUE(tmux.waitFor("speed")) << ending.what;  // stty's report is complete
    const std::string screen = tmux.capture();
    const std::size_t header = screen.find("klopf-keyecho ♫ ► ↑↓");
    if (ending.leavesText) {
      EXPECT_NE(header, std::string::npos) << ending.what << "\n" << screen;
      // 2D00 is Alt-X, the key that was sent. If its line were absent, find would give npos and
      // this check would pass, but the next one would fail.
      EXPECT_LT(header, screen.find("key 2D00")) << ending.what;
      EXPECT_LT(screen.find("key 2D00"), screen.find("[exit 3]")) << ending.what;
    } else {
      EXPECT_EQ(header, std::string::npos) << ending.what;  // the screen from before is back
    }
    // stty puts a dash before a setting that is off, so "-isig -icanon" does not match. The blanks
    // around "echo" below likewise rule out "-echo" and "echoe".
    EXPECT_NE(screen.find("isig icanon"), std::string::npos) << ending.what << "\n" << screen;
    EXPECT_NE(screen.find(" echo "), std::string::npos) << ending.what;
    EXPECT_EQ(screen.find("-opost"), std::string::npos) << ending.what;
    EXPECT_EQ(tmux.paneFlag("alternate_on"), "0") << ending.what;
    EXPECT_EQ(tmux.paneFlag("cursor_flag"), "1") << ending.what;
    // Left on, the keypad modes would make keys send other codes to the shell, and the mouse modes
    // would type reports into it.
    EXPECT_EQ(tmux.paneFlag("keypad_flag"), "0") << ending.what;
    EXPECT_EQ(tmux.paneFlag("keypad_cursor_flag"), "0") << ending.what;
    EXPECT_EQ(tmux.paneFlag("mouse_any_flag"), "0") << ending.what;
    EXPECT_EQ(tmux.paneFlag("mouse_sgr_flag"), "0") << ending.what;
  }
}

// Polls for about five seconds (250 times 20 ms) until the process is gone or a zombie.
bool processEnded(int pid) {
  for (int i = 0; i < 250; ++i) {
    // Signal 0 delivers nothing and only asks whether the process exists. A zombie still answers
    // until its parent collects it, hence the look at its state.
    if (kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    // Splitting at blanks finds the state only if the process name has none. If the file is
    // already gone, the field stays empty and the next round decides.
    stat >> field >> field >> field;  // pid, name, state
    if (field == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Closing the terminal ends the program, also where SIGHUP is ignored.
TEST_F(KeyechoTest, ATerminalClosedUnderItEndsIt) {
  // An ignored signal stays ignored across exec, so in the second round the program has to notice
  // the loss of the terminal without SIGHUP.
  for (const std::string hangup : {"", "trap '' HUP; "}) {
    const std::string pidFile = testing_support::uniqueTempPath("keyecho.pid");
    // exec keeps the shell's process number, so the one written by $$ is the program's own. It is
    // written before the program starts and can be read once the header shows.
    TmuxSession tmux(hangup + "echo $$ > " + pidFile + "; exec " + program());
    ASSERT_TRUE(tmux.waitFor("klopf-keyecho")) << tmux.capture();
    int pid = 0;
    std::ifstream(pidFile) >> pid;
    std::remove(pidFile.c_str());
    // Process number 0 would make kill ask about the test's own process group, which exists.
    ASSERT_GT(pid, 0);
    tmux.closeTerminal();
    EXPECT_TRUE(processEnded(pid)) << "SIGHUP " << (hangup.empty() ? "taken" : "ignored");
  }
}

// Too small a terminal asks to be enlarged; the screen comes back as soon as it fits.
TEST_F(KeyechoTest, ATerminalTooSmallAsksToBeEnlarged) {
  TmuxSession tmux(program(), 79, 30);
  ASSERT_TRUE(tmux.waitFor("Please enlarge the terminal to at least 80 x 25 (it is 79 x 30)")) << tmux.capture();
  EXPECT_EQ(tmux.capture().find("klopf-keyecho"), std::string::npos);
  // Now wide enough but one row short: either dimension alone brings the request. At exactly 80 x
  // 25 the screen fits.
  tmux.resize(100, 24);
  EXPECT_TRUE(tmux.waitFor("(it is 100 x 24)")) << tmux.capture();
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.waitFor("klopf-keyecho")) << tmux.capture();
  EXPECT_EQ(tmux.capture().find("enlarge"), std::string::npos);
  tmux.sendKeys({"F2"});
  EXPECT_TRUE(tmux.waitFor("key 3C00")) << tmux.capture();
  // The request up to "25" has 47 characters and fits into 60 columns; with the size behind it, it
  // would have 63.
  tmux.resize(60, 10);
  EXPECT_TRUE(tmux.waitFor("Please enlarge the terminal to at least 80 x 25")) << tmux.capture();
  tmux.resize(100, 30);
  // This line was printed before the terminal shrank, so the screen's content outlasts the
  // request.
  EXPECT_TRUE(tmux.waitFor("key 3C00")) << tmux.capture();
  EXPECT_EQ(tmux.capture().find("enlarge"), std::string::npos);
}

}  // namespace
