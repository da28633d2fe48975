// The host display on a pseudo terminal: it draws the screen, types keys, follows a resize and
// gives the terminal back as it was, also when a signal ends the process.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal/terminal_display.h"
#include "support/temp_path.h"

namespace {

using namespace std::chrono_literals;

// Runs a TerminalDisplay on the slave end of a pseudo terminal while the test plays the terminal
// at the master end: it reads what the display draws and writes the bytes that keys and the mouse
// would send. FakeScreen is the display's other side, giving the frames and collecting the inputs.
// The display delivers inputs while the test thread waits, so one mutex guards all of FakeScreen's
// state. What is read piles up in output_, so a search there also finds older text until a test
// clears it.
class FakeScreen : public host::ScreenSource, public host::InputSink {
 public:
  FakeScreen() {
    // A ramp of blues: entry i gets blue 4 * i, at most 60 of the DAC's 63, so a colour in the
    // output tells which entry it came from.
    for (int i = 0; i < 16; ++i) frame_.palette[3 * i + 2] = static_cast<std::uint8_t>(4 * i);
    for (int i = 0; i < 80 * 25; ++i) {
      frame_.text[2 * i] = ' ';
      frame_.text[2 * i + 1] = 0x07;
    }
  }
  void put(int column, int row, char c) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Two bytes a cell, character then attribute; the attribute stays 0x07, entry 7 on entry 0.
    frame_.text[2 * (row * 80 + column)] = static_cast<std::uint8_t>(c);
  }
  void capture(host::ScreenFrame& frame) override {
    std::lock_guard<std::mutex> guard(mutex_);
    frame = frame_;
  }
  // Code and arrival are added under one lock, so the same index in both lists means the same key.
  void keyTyped(std::uint16_t code, std::int64_t arrivalNanos) override {
    std::lock_guard<std::mutex> guard(mutex_);
    keys_.push_back(code);
    arrivals_.push_back(arrivalNanos);
    typed_.notify_all();
  }
  void mouseChanged(const host::ScreenMouse& mouse) override {
    std::lock_guard<std::mutex> guard(mutex_);
    mice_.push_back(mouse);
    typed_.notify_all();
  }
  // Counts keys and mouse events together since construction, not since the last call; false after
  // two seconds without enough of them.
  bool waitForInputs(std::size_t n) {
    std::unique_lock<std::mutex> guard(mutex_);
    return typed_.wait_for(guard, 2s, [&] { return keys_.size() + mice_.size() >= n; });
  }
  std::vector<std::uint16_t> keys() {
    std::lock_guard<std::mutex> guard(mutex_);
    return keys_;
  }
  std::vector<host::ScreenMouse> mice() {
    std::lock_guard<std::mutex> guard(mutex_);
    return mice_;
  }
  std::vector<std::int64_t> arrivals() {
    std::lock_guard<std::mutex> guard(mutex_);
    return arrivals_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable typed_;
  host::ScreenFrame frame_;
  std::vector<std::uint16_t> keys_;
  std::vector<std::int64_t> arrivals_;
  std::vector<host::ScreenMouse> mice_;
};

// Comparable with the display's arrival times only as long as both read the steady clock.
std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class TerminalDisplayTest : public testing::Test {
 protected:
  // The environment is pinned because the expected strings hold 256-colour sequences. At 80 by 25
  // the PC screen fills the terminal exactly, so its cell 0,0 is the terminal's 1;1.
  void SetUp() override {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    unsetenv("KLOPF_COLORS");
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // Taken before a display exists, as the state that each display must restore.
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  // Reads what the display wrote until `part` shows up (or two seconds pass).
  bool readUntil(const std::string& part) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (output_.find(part) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd fd{master_, POLLIN, 0};
      // The short poll lets the deadline be looked at while nothing comes; a poll interrupted by a
      // signal is simply tried again.
      if (poll(&fd, 1, 50) <= 0) continue;
      char bytes[4096];
      const ssize_t n = read(master_, bytes, sizeof bytes);
      if (n > 0) output_.append(bytes, static_cast<std::size_t>(n));
    }
    return true;
  }
  void type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  bool settingsAsBefore() {
    termios now{};
    tcgetattr(slave_, &now);
    return now.c_lflag == before_.c_lflag && now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag;
  }

  int master_ = -1, slave_ = -1;
  termios before_{};
  std::string output_;
};

TEST_F(TerminalDisplayTest, DrawsTypesFollowsAResizeAndGivesTheTerminalBack) {
  FakeScreen screen;
  screen.put(0, 0, 'K');
  {
    // The display has its own scope so that its destructor has run before the checks below it.
    host::TerminalDisplay display(screen, screen, slave_, slave_);
    ASSERT_TRUE(readUntil("\x1b[?1006h"));  // SGR mouse reporting on
    // Blue 28 of 63 scales to 113, nearer to the cube's 95 than to its 135: colour 16 + 1 = 17.
    // Black is 16.
    ASSERT_TRUE(readUntil("\x1b[1;1H\x1b[0;38;5;17;48;5;16mK"));  // entry 7 is dark blue here
    termios raw{};
    tcgetattr(slave_, &raw);
    // Keys must come without waiting for Enter, without echo, and with Ctrl-C as a byte instead of
    // a signal.
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);

    screen.put(5, 2, 'Z');
    // Column 5, row 2 counted from 0 is 3;6 counted from 1, row first. The Z follows at once, so
    // no colours are sent again.
    EXPECT_TRUE(readUntil("\x1b[3;6HZ"));  // only the change

    // Keypad plus, main plus and a left press at 3;4. Both plus keys carry the character 2B and
    // differ in the scan code alone.
    type("\x1bOk+\x1b[<0;3;4M");
    ASSERT_TRUE(screen.waitForInputs(3));
    EXPECT_EQ(screen.keys(), (std::vector<std::uint16_t>{0x4E2B, 0x0D2B}));
    EXPECT_EQ(screen.mice().at(0).column, 2);
    EXPECT_EQ(screen.mice().at(0).row, 3);

    winsize larger{};
    larger.ws_col = 100;
    larger.ws_row = 31;
    ioctl(master_, TIOCSWINSZ, &larger);
    // Resizing through the master signals the terminal's foreground process group, which this
    // process has not joined, so it raises the signal itself.
    raise(SIGWINCH);
    // The margins are (100 - 80) / 2 = 10 and (31 - 25) / 2 = 3, which puts the first cell at row
    // 4, column 11.
    EXPECT_TRUE(readUntil("\x1b[4;11H"));  // redrawn, centred
  }
  EXPECT_TRUE(settingsAsBefore());
  EXPECT_TRUE(readUntil("\x1b[?1006l"));
  EXPECT_TRUE(readUntil("\x1b[?25h"));
}

// A key carries the moment its bytes were read: after they were written, before it was handed on,
// and a key typed later a later one.
TEST_F(TerminalDisplayTest, AKeyCarriesTheMomentItsBytesArrived) {
  FakeScreen screen;
  host::TerminalDisplay display(screen, screen, slave_, slave_);
  ASSERT_TRUE(readUntil("\x1b[?1006h"));
  const std::int64_t before = steadyNanos();
  type("\x1b[20~");  // F9
  ASSERT_TRUE(screen.waitForInputs(1));
  const std::int64_t handedOn = steadyNanos();
  std::this_thread::sleep_for(30ms);
  type("\x1b[21~");  // F10
  ASSERT_TRUE(screen.waitForInputs(2));
  EXPECT_EQ(screen.keys(), (std::vector<std::uint16_t>{0x4300, 0x4400}));
  const std::vector<std::int64_t> arrivals = screen.arrivals();
  EXPECT_GE(arrivals[0], before);
  EXPECT_LE(arrivals[0], handedOn);
  // The second key is written at least 30 ms after handedOn, which is no earlier than the first
  // arrival.
  EXPECT_GE(arrivals[1] - arrivals[0], 30'000'000);
}

TEST_F(TerminalDisplayTest, TwoQuickPressesOnOneCellAreADoubleClick) {
  FakeScreen screen;
  host::TerminalDisplay display(screen, screen, slave_, slave_);
  // M is a press and m a release, so events 0, 2 and 4 are the presses.
  type("\x1b[<0;3;4M\x1b[<0;3;4m\x1b[<0;3;4M\x1b[<0;3;4m\x1b[<0;3;4M");
  ASSERT_TRUE(screen.waitForInputs(5));
  const auto mice = screen.mice();
  EXPECT_FALSE(mice[0].doubleClick);
  EXPECT_TRUE(mice[2].doubleClick);
  EXPECT_FALSE(mice[4].doubleClick);  // a third press starts anew
}

// Host messages written while the display runs go to the log, never over the screen, and come
// out on the normal screen after it; an empty log leaves no file behind.
TEST_F(TerminalDisplayTest, HostMessagesGoToTheLogAndComeOutAfterTheDisplay) {
  const std::string log = testing_support::uniqueTempPath("klopf.log");
  const int stderrBefore = dup(STDERR_FILENO);
  ASSERT_GE(stderrBefore, 0);
  // Standard error must be the terminal here, or a message could not land on the screen in the
  // first place.
  dup2(slave_, STDERR_FILENO);
  std::string whileShown, logged;
  {
    FakeScreen screen;
    screen.put(0, 0, 'K');
    host::TerminalDisplay display(screen, screen, slave_, slave_, log);
    std::fprintf(stderr, "klopf: a host message\n");
    std::fflush(stderr);
    readUntil("K");
    std::this_thread::sleep_for(100ms);
    // This text never comes, so the call collects output for its full two seconds and would catch
    // a message drawn late.
    readUntil("never shown");
    whileShown = output_;
    // Read while the display still runs, to show that the message reaches the log before the end.
    std::ifstream file(log);
    std::getline(file, logged);
  }
  readUntil("a host message\r\n");
  EXPECT_EQ(whileShown.find("a host message"), std::string::npos);
  EXPECT_EQ(logged, "klopf: a host message");
  const std::size_t restored = output_.find("\x1b[?1006l"), message = output_.find("klopf: a host message");
  ASSERT_NE(message, std::string::npos) << output_;
  EXPECT_LT(restored, message);
  // With the old file gone, the log found below can only be the second display's.
  std::filesystem::remove(log);

  output_.clear();
  {
    FakeScreen screen;
    host::TerminalDisplay display(screen, screen, slave_, slave_, log);
    EXPECT_TRUE(std::filesystem::exists(log));
  }
  dup2(stderrBefore, STDERR_FILENO);
  close(stderrBefore);
  EXPECT_FALSE(std::filesystem::exists(log));
}

// Killed by the signal, or, where a sanitizer handles SIGSEGV after the display, ended by it.
std::function<bool(int)> endedBy(int signal) {
  return [signal](int status) {
    return (WIFSIGNALED(status) && WTERMSIG(status) == signal) ||
           (signal == SIGSEGV && WIFEXITED(status) && WEXITSTATUS(status) != 0);
  };
}

TEST_F(TerminalDisplayTest, ASignalThatEndsTheProcessGivesTheTerminalBack) {
  // The fast style forks from the running test, so the child keeps this fixture's open
  // descriptors; the threadsafe style would run the test anew, with a pseudo terminal of its own.
  GTEST_FLAG_SET(death_test_style, "fast");  // the child shares this pseudo terminal
  for (int signal : {SIGTERM, SIGSEGV}) {
    // The first pause gives the display time to set up the terminal. The second keeps the child in
    // scope, so that the signal, not the destructor, has to restore it.
    EXPECT_EXIT(
        {
          FakeScreen screen;
          host::TerminalDisplay display(screen, screen, slave_, slave_);
          std::this_thread::sleep_for(50ms);
          raise(signal);
          std::this_thread::sleep_for(1s);
        },
        endedBy(signal), "");
    // The settings belong to the terminal, not to the process, so the parent can look at them
    // after the child's death.
    EXPECT_TRUE(settingsAsBefore()) << signal;
    EXPECT_TRUE(readUntil("\x1b[?1006l")) << signal;
    // Otherwise the next signal's search would find this round's sequence.
    output_.clear();
  }
}

}  // namespace
