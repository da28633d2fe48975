#pragma once
// A framework on a virtual-time PC for the control tests: the application on the text
// screen, helpers to read cells and to hand events to views or keys to the keyboard buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dos/bios_keyboard.h"
#include "dos/bios_video.h"
#include "dos/virtual_machine.h"
#include "tv/tapplication.h"
#include "tv/tdesktop.h"
#include "tv/tscreen.h"

// The application, with a hook that runs before every event a modal loop fetches (where a
// test can look at the screen while a dialog or message box is open).
class ControlsTestApp : public TApplication {
 public:
  ControlsTestApp() { initProgram(); }
  void getEvent(TEvent& event) override {
    if (beforeEvent) beforeEvent();
    // A loop that never ends would hang the test: after the budget Esc is pressed for it.
    if (--eventBudget < 0) {
      if (eventBudget == -1) ADD_FAILURE() << "a modal loop did not end; pressing Esc";
      dos::StuffKey(kbEsc);
    }
    TApplication::getEvent(event);
  }
  std::function<void()> beforeEvent;
  int eventBudget = 5000;
};

class ControlsTest : public VirtualMachineTest {
 protected:
  void SetUp() override {
    VirtualMachineTest::SetUp();
    dos::SetVideoMode(3);
    app_ = std::make_unique<ControlsTestApp>();
  }
  void TearDown() override {
    app_.reset();
    VirtualMachineTest::TearDown();
  }

  ControlsTestApp& app() { return *app_; }
  TDeskTop& desktop() { return *TProgram::deskTop; }

  // Characters of row y from column x0 up to x1 (exclusive), screen coordinates.
  static std::string text(int x0, int y, int x1) {
    std::string s;
    for (int x = x0; x < x1; ++x) s.push_back(static_cast<char>(TScreen::cellAt(x, y) & 0xFF));
    return s;
  }
  static char charAt(int x, int y) { return static_cast<char>(TScreen::cellAt(x, y) & 0xFF); }
  static std::uint8_t attrAt(int x, int y) { return static_cast<std::uint8_t>(TScreen::cellAt(x, y) >> 8); }
  // The whole screen as 25 lines, for finding a message anywhere.
  static std::string screen() {
    std::string s;
    for (int y = 0; y < TScreen::height(); ++y) s += text(0, y, TScreen::width()) + "\n";
    return s;
  }

  static TEvent key(std::uint16_t code) {
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = code;
    return e;
  }
  // A character key as the keyboard gives it (no scan code needed by the framework).
  static std::uint16_t charKey(char c) { return static_cast<std::uint8_t>(c); }
  static void send(TView& view, std::uint16_t code) {
    TEvent e = key(code);
    view.handleEvent(e);
  }
  static void sendText(TView& view, std::string_view typed) {
    for (char c : typed) send(view, charKey(c));
  }
  static bool stuff(std::initializer_list<std::uint16_t> codes) {
    for (std::uint16_t c : codes) {
      if (!dos::StuffKey(c)) return false;
    }
    return true;
  }
  // A mouse click (down and up, optionally a double click) at a screen cell, into the buffer.
  static void click(int x, int y, bool doubleClick = false) {
    dos::StuffMouseEvent({pc::MouseEvent::Kind::Down, x, y, 1, doubleClick});
    dos::StuffMouseEvent({pc::MouseEvent::Kind::Up, x, y, 0, false});
  }
  // A mouse-down event for a view's handleEvent, with the button already up again in the
  // buffer so that tracking loops end at once.
  static TEvent mouseDown(int x, int y, bool doubleClick = false) {
    dos::StuffMouseEvent({pc::MouseEvent::Kind::Up, x, y, 0, false});
    TEvent e;
    e.what = evMouseDown;
    e.mouse.where = {x, y};
    e.mouse.buttons = mbLeftButton;
    e.mouse.doubleClick = doubleClick;
    return e;
  }

 private:
  std::unique_ptr<ControlsTestApp> app_;
};
