#pragma once
// The whole framework on a virtual-time PC: an application with a menu bar of two menus and a
// status line, run by a script. Each step of the script runs in the idle routine once the
// keyboard buffer is empty (so it can look at what a modal dialog or menu shows, and type
// more); when the script is done the innermost modal view is ended, the application last.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dos/bios_keyboard.h"
#include "dos/bios_video.h"
#include "dos/virtual_machine.h"
#include "text/cp437.h"
#include "tv/tapplication.h"
#include "tv/tdesktop.h"
#include "tv/tmenubar.h"
#include "tv/tscreen.h"
#include "tv/tstatusline.h"

inline constexpr std::uint16_t cmTestNew = 300;
inline constexpr std::uint16_t cmTestStart = 301;
inline constexpr std::uint16_t cmTestEdit = 302;
inline constexpr std::uint16_t cmTestSong = 303;
inline constexpr std::uint16_t cmTestHelp = 304;
inline constexpr std::uint16_t cmTestOff = 200;  // below 256: can be disabled

class DesktopTestApp : public TApplication {
 public:
  DesktopTestApp() { initProgram(); }

  std::unique_ptr<TMenuBar> initMenuBar(TRect r) override {
    r.b.y = r.a.y + 1;
    return std::make_unique<TMenuBar>(
        r, TSubMenu("~T~akt", kbAltT) + TMenuItem("Takt neu", cmTestNew, kbF3, hcNoContext, "F3") +
               TMenuItem("Takt ~e~ditieren", cmTestEdit, kbAltE, hcNoContext, "Alt-E") +
               TMenuItem("Aus", cmTestOff, kbNoKey) +
               TMenuItem("St~a~rt", cmTestStart, kbF2, hcNoContext, "F2") + TMenuItem("~E~xit", cmQuit, kbAltX, hcNoContext, "Alt-X") +
           TSubMenu("Son~g~", kbAltG) + TMenuItem("Song editieren", cmTestSong, kbAltH, hcNoContext, "Alt-H") +
           TSubMenu("~H~ilfe", kbAltH) + TMenuItem("Allgemein", cmTestHelp, kbF1, hcNoContext, "F1"));
  }
  std::unique_ptr<TStatusLine> initStatusLine(TRect r) override {
    r.a.y = r.b.y - 1;
    return std::make_unique<TStatusLine>(r, TStatusDef(0, 0xFFFF) + TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                                                TStatusItem("~F2~ Start", kbF2, cmTestStart) +
                                                TStatusItem("~Esc~ Stop", kbEsc, cmTestNew));
  }

  // Every command that reaches the application is recorded and taken.
  void handleEvent(TEvent& event) override {
    ++passes;
    if (event.what == evNothing) ++emptyPasses;
    TApplication::handleEvent(event);
    if (event.what == evCommand) {
      const std::uint16_t command = event.message.command;
      commands.push_back(command);
      clearEvent(event);
      if (onCommand) onCommand(command);
    }
  }

  void idle() override {
    TApplication::idle();
    ++idles;
    if (dos::KeyWaiting()) return;
    if (!script.empty()) {
      auto step = std::move(script.front());
      script.pop_front();
      step();
    } else {
      TView* modal = innermostModal();
      modal->endModal(modal == this ? cmQuit : cmCancel);
    }
  }

  TView* innermostModal() {
    TView* top = this;
    for (TView* v = this; v != nullptr;) {
      if (v->state & sfModal) top = v;
      auto* group = dynamic_cast<TGroup*>(v);
      v = group ? group->current : nullptr;
    }
    return top;
  }

  std::vector<std::uint16_t> commands;
  std::function<void(std::uint16_t)> onCommand;
  std::deque<std::function<void()>> script;
  long idles = 0;
  long emptyPasses = 0;
  long passes = 0;  // calls of handleEvent
};

class DesktopTest : public VirtualMachineTest {
 protected:
  void SetUp() override {
    VirtualMachineTest::SetUp();
    dos::SetVideoMode(3);
    app_ = std::make_unique<DesktopTestApp>();
  }
  void TearDown() override {
    app_.reset();
    VirtualMachineTest::TearDown();
  }

  DesktopTestApp& app() { return *app_; }
  TDeskTop& desktop() { return *TProgram::deskTop; }

  static std::string text(int x0, int y, int x1) {
    std::string s;
    for (int x = x0; x < x1; ++x) s.push_back(static_cast<char>(TScreen::cellAt(x, y) & 0xFF));
    return s;
  }
  static std::uint8_t attrAt(int x, int y) { return static_cast<std::uint8_t>(TScreen::cellAt(x, y) >> 8); }
  static void keys(std::initializer_list<std::uint16_t> codes) {
    for (std::uint16_t c : codes) ASSERT_TRUE(dos::StuffKey(c));
  }
  // Runs the application's loop with the keys typed and the script's steps until it is done.
  void run() { app().run(); }

 private:
  std::unique_ptr<DesktopTestApp> app_;
};
