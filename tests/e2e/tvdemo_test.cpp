// The text-mode framework end to end: klopf-tvdemo in a tmux pane, driven by function keys,
// Alt keys, the keypad's grey + and -, typed text and the mouse, read back by capture-pane;
// the terminal comes back after a kill.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tmux_session.h"

namespace {

using e2e::TmuxSession;

class TvDemoTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    tmux_ = std::make_unique<TmuxSession>(KLOPF_TVDEMO);
    ASSERT_TRUE(tmux_->waitFor("Alt-X Ende  F2 Dialog  F3 Fenster")) << tmux_->capture();
  }
  TmuxSession& tmux() { return *tmux_; }

 private:
  std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(TvDemoTest, DesktopMenuAndKeypadKeys) {
  EXPECT_TRUE(tmux().waitFor("Datei  Fenster  Hilfe"));
  EXPECT_TRUE(tmux().waitFor("Tempo  80  Name -  Dialog -"));
  // Grey + twice and grey - once change the tempo; the main keyboard's + does not.
  tmux().sendKeys({"KP+", "KP+", "+", "KP-"});
  EXPECT_TRUE(tmux().waitFor("Tempo  82")) << tmux().capture();
  EXPECT_TRUE(tmux().waitFor("Taste 0D2B"));  // the plain + arrives as a key, the grey keys as commands
  // Alt-D opens the menu of its letter; Escape closes box and bar.
  tmux().sendKeys({"M-d"});
  EXPECT_TRUE(tmux().waitFor("Meldung     F4")) << tmux().capture();
  tmux().sendKeys({"Escape", "Escape", "F4"});
  EXPECT_TRUE(tmux().waitFor("mit zwei Zeilen.")) << tmux().capture();
  tmux().sendKeys({"Enter"});
  tmux().sendKeys({"M-x"});
  EXPECT_TRUE(tmux().waitFor("[exit 0]")) << tmux().capture();
}

TEST_F(TvDemoTest, DialogTakesTypedTextAndOkShowsAMessageBox) {
  tmux().sendKeys({"F2"});
  ASSERT_TRUE(tmux().waitFor("Demo-Dialog")) << tmux().capture();
  tmux().sendText("Jürgen");
  tmux().sendKeys({"Enter"});
  ASSERT_TRUE(tmux().waitFor("Name: Jürgen")) << tmux().capture();
  tmux().sendKeys({"Enter"});
  EXPECT_TRUE(tmux().waitFor("Name Jürgen  Dialog OK")) << tmux().capture();
  // Esc cancels the dialog and keeps the name.
  tmux().sendKeys({"F2"});
  ASSERT_TRUE(tmux().waitFor("Demo-Dialog"));
  tmux().sendText("xyz");
  tmux().sendKeys({"Escape"});
  EXPECT_TRUE(tmux().waitFor("Name Jürgen  Dialog Abbruch")) << tmux().capture();
}

TEST_F(TvDemoTest, MouseClosesAWindowByItsIcon) {
  tmux().sendKeys({"F3"});
  ASSERT_TRUE(tmux().waitFor("Zeile 11:")) << tmux().capture();
  // The window lies at (2, 1) of the desktop: its close icon is on screen row 2, columns 4-6.
  tmux().mouse(TmuxSession::Mouse::Press, 5, 2);
  tmux().mouse(TmuxSession::Mouse::Release, 5, 2);
  EXPECT_TRUE(tmux().waitFor("Tempo  80")) << tmux().capture();
  for (int i = 0; i < 50 && tmux().capture().find("Zeile 1:") != std::string::npos; ++i) {
    tmux().waitFor("never there", std::chrono::milliseconds(20));
  }
  EXPECT_EQ(tmux().capture().find("Zeile 1:"), std::string::npos) << tmux().capture();
  // A click on a menu title opens it.
  tmux().mouse(TmuxSession::Mouse::Press, 14, 0);
  tmux().mouse(TmuxSession::Mouse::Release, 14, 0);
  EXPECT_TRUE(tmux().waitFor("Nebeneinander")) << tmux().capture();
}

TEST_F(TvDemoTest, TheTerminalComesBackAfterAKill) {
  tmux().sendKeys({"F2"});
  ASSERT_TRUE(tmux().waitFor("Demo-Dialog"));
  tmux().signalProgram(SIGTERM);
  ASSERT_TRUE(tmux().waitFor("[exit 143]")) << tmux().capture();
  ASSERT_TRUE(tmux().waitFor("speed"));
  const std::string screen = tmux().capture();
  EXPECT_NE(screen.find("isig icanon"), std::string::npos) << screen;
  EXPECT_EQ(tmux().paneFlag("alternate_on"), "0");
  EXPECT_EQ(tmux().paneFlag("mouse_sgr_flag"), "0");
  EXPECT_EQ(tmux().paneFlag("cursor_flag"), "1");
}

}  // namespace
