#pragma once
// End-to-end tests in a real terminal: a program runs in a tmux pane of its own server, keys go
// in with send-keys, the screen comes out with capture-pane.
//
//   TmuxSession tmux(KLOPF_KEYECHO);              // the program, in a 100 x 30 pane
//   ASSERT_TRUE(tmux.waitFor("klopf-keyecho"));    // its first screen
//   tmux.sendKeys({"F2", "M-b", "KP+", "Enter"}); // tmux key names
//   tmux.sendText("äß");                          // typed literally, as UTF-8
//   tmux.mouse(TmuxSession::Mouse::Press, 10, 5); // at a cell of the PC screen
//   EXPECT_TRUE(tmux.waitFor("key 3C00"));
//
// The pane runs `sh -c 'PROGRAM; echo "[exit N]"; stty -a; exec sleep'` with TERM=tmux-256color
// and a UTF-8 locale, so after the program has ended its exit status and the terminal settings
// it left behind are on the screen (waitFor("[exit 143]"), then look for " icanon"); the pane's
// modes (alternate screen, keypad, mouse, cursor) are read with paneFlag. The PC screen sits
// centred in the pane, as the display places it. Tests skip when tmux is not installed
// (TmuxSession::available()).

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>

namespace e2e {

class TmuxSession {
 public:
  enum class Mouse { Press, Drag, Release };

  static bool available();

  // `command` is a shell command line; `environment` is put before it ("KLOPF_COLORS=16").
  explicit TmuxSession(const std::string& command, int columns = 100, int rows = 30,
                       const std::string& environment = "");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  void sendKeys(std::initializer_list<std::string_view> keys);
  void sendText(std::string_view utf8);
  void sendBytes(std::string_view bytes);
  // An SGR mouse report of the left button at a cell of the PC screen.
  void mouse(Mouse action, int column, int row);

  // The pane's text (UTF-8), or with `colours` its text with SGR colour sequences.
  std::string capture(bool colours = false);
  // Waits until the pane shows `text` (with `colours`: in capture(true)'s form).
  bool waitFor(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(5),
               bool colours = false);
  // A tmux format of the pane: "alternate_on", "cursor_flag", "keypad_flag", "mouse_sgr_flag" ...
  std::string paneFlag(std::string_view name);
  // The pane modes a program left on that a given-back terminal has off (alternate screen,
  // hidden cursor, keypad, mouse), blank-separated; "" when it is all given back.
  std::string modesLeftOn();
  // Sends a signal to the program (not the shell around it).
  void signalProgram(int signal);
  // Gives the pane a new size, as a user's resize of the terminal does.
  void resize(int columns, int rows);
  // Closes the terminal under the program, as closing its window does (the tmux server ends).
  void closeTerminal();

 private:
  std::string tmux(const std::string& arguments);

  std::string socket_;
  int columns_, rows_;
};

}  // namespace e2e
