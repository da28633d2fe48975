// Keyboard and focus: tab order, the menu bar's hot keys (an Alt letter opens the menu of that
// letter first), status line keys, the default button on Enter, Esc, modal runs, keys left in
// the buffer, and the idle pass.

#include <memory>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "tv/tbutton.h"
#include "tv/tdialog.h"
#include "tv/tinputline.h"
#include "tv/twindow.h"

namespace {

// A selectable view that remembers the keys it saw.
class Field : public TView {
 public:
  explicit Field(const TRect& bounds) : TView(bounds) { options |= ofSelectable; }
  void handleEvent(TEvent& event) override {
    TView::handleEvent(event);
    if (event.what == evKeyDown && event.keyDown.charCode() >= 'a') {
      typed.push_back(static_cast<char>(event.keyDown.charCode()));
      clearEvent(event);
    }
  }
  std::string typed;
};

class FocusTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    auto d = std::make_unique<TDialog>(TRect(5, 2, 45, 14), "Fokus");
    a = d->insert(std::make_unique<Field>(TRect(2, 2, 10, 3)));
    d->insert(std::make_unique<TView>(TRect(2, 3, 10, 4)));  // not selectable
    b = d->insert(std::make_unique<Field>(TRect(2, 4, 10, 5)));
    c = d->insert(std::make_unique<Field>(TRect(2, 6, 10, 7)));
    dialog = d.get();
    owned = std::move(d);
  }
  static void press(TView& view, std::uint16_t code) {
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = code;
    view.handleEvent(e);
  }
  std::unique_ptr<TDialog> owned;
  TDialog* dialog = nullptr;
  Field *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(FocusTest, TheLastSelectableViewInsertedHasTheFocusAndTabFollowsInsertionOrder) {
  desktop().insert(std::move(owned));
  EXPECT_TRUE(c->getState(sfFocused));
  press(*dialog, kbTab);
  EXPECT_TRUE(a->getState(sfFocused));
  EXPECT_FALSE(c->getState(sfFocused));
  press(*dialog, kbTab);
  EXPECT_TRUE(b->getState(sfFocused));  // the plain view is skipped
  press(*dialog, kbShiftTab);
  EXPECT_TRUE(a->getState(sfFocused));
  press(*dialog, kbShiftTab);
  EXPECT_TRUE(c->getState(sfFocused));
  // selectNext(false) goes the way of Tab.
  dialog->selectNext(false);
  EXPECT_TRUE(a->getState(sfSelected));
  dialog->selectNext(true);
  EXPECT_TRUE(c->getState(sfSelected));
  // A disabled view is passed over; keys go to the focused view only.
  b->setState(sfDisabled, true);
  a->select();
  press(*dialog, kbTab);
  EXPECT_TRUE(c->getState(sfFocused));
  press(*dialog, 'x');
  EXPECT_EQ(c->typed, "x");
  EXPECT_EQ(a->typed, "");
}

TEST_F(FocusTest, CodeMaySelectAnotherViewBeforeTheDialogRuns) {
  a->select();
  app().script.push_back([&] {
    EXPECT_TRUE(a->getState(sfFocused));
    dos::StuffKey('q');
    dos::StuffKey(kbEsc);
  });
  EXPECT_EQ(desktop().execView(dialog), cmCancel);
  EXPECT_EQ(a->typed, "q");
  EXPECT_EQ(dialog->owner, nullptr);  // execView took it out again, without focus or selection
  EXPECT_FALSE(dialog->getState(sfFocused));
  EXPECT_FALSE(dialog->getState(sfSelected));
  EXPECT_FALSE(dialog->getState(sfModal));
  EXPECT_NE(desktop().current, dialog);
}

TEST_F(FocusTest, ModalDialogKeepsStatusLineKeysAndEscToItself) {
  // F2 and Esc are status line keys on the desktop; inside a modal dialog they are the dialog's.
  app().script.push_back([&] {
    dos::StuffKey(kbF2);
    dos::StuffKey(kbEsc);
  });
  EXPECT_EQ(desktop().execView(dialog), cmCancel);
  EXPECT_TRUE(app().commands.empty());
}

TEST_F(DesktopTest, DefaultButtonOnEnterAndEscCancelsThroughExecuteDialog) {
  auto build = [] {
    auto d = std::make_unique<TDialog>(TRect(10, 3, 50, 13), "Daten");
    d->insert(std::make_unique<TInputLine>(TRect(2, 2, 10, 3), 3));
    d->insert(std::make_unique<TButton>(TRect(2, 6, 12, 8), "~O~K", cmOK, bfDefault));
    d->insert(std::make_unique<TButton>(TRect(14, 6, 24, 8), "~A~bbruch", cmCancel, bfNormal));
    d->selectNext(false);  // from the last button round to the input line
    return d;
  };
  TDataRecord record{std::string("014")};
  app().script.push_back([&] {
    for (std::uint16_t k : {std::uint16_t{'7'}, std::uint16_t{'9'}, kbEnter}) dos::StuffKey(k);
  });
  EXPECT_EQ(app().executeDialog(build(), &record), cmOK);
  EXPECT_EQ(std::get<std::string>(record[0]), "79");

  app().script.push_back([&] {
    for (std::uint16_t k : {std::uint16_t{'1'}, kbEsc}) dos::StuffKey(k);
  });
  EXPECT_EQ(app().executeDialog(build(), &record), cmCancel);
  EXPECT_EQ(std::get<std::string>(record[0]), "79");  // cancelled: the record stays
  EXPECT_EQ(desktop().count(), 1u);                    // the dialogs are gone, the background stays
}

struct KeyCase {
  const char* name;
  std::vector<std::uint16_t> keys;
  std::vector<std::uint16_t> commands;
};

class MenuKeys : public DesktopTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeys, GiveTheirCommands) {
  const KeyCase& c = GetParam();
  for (auto k : c.keys) ASSERT_TRUE(dos::StuffKey(k));
  run();
  EXPECT_EQ(app().commands, c.commands);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuKeys,
    ::testing::Values(
        // Alt-H is the letter of "~H~ilfe" and the key of "Song editieren": the menu wins.
        KeyCase{"AltLetterOpensItsMenuFirst", {kbAltH, kbEnter}, {cmTestHelp}},
        KeyCase{"AltKeyOfAnItemWithoutMenuLetter", {kbAltE}, {cmTestEdit}},
        KeyCase{"ItemKeyWithoutAlt", {kbF3}, {cmTestNew}},
        KeyCase{"StatusLineKey", {kbF2}, {cmTestStart}},
        KeyCase{"StatusLineKeyEscOnTheDesktop", {kbEsc}, {cmTestNew}},
        KeyCase{"SecondMenuByLetter", {kbAltG, kbEnter}, {cmTestSong}},
        KeyCase{"HotLetterInsideTheBox", {kbAltT, 'a'}, {cmTestStart}},
        KeyCase{"ArrowsInTheBox", {kbAltT, kbDown, kbEnter}, {cmTestEdit}},
        KeyCase{"RightGoesToTheNextMenu", {kbAltT, kbRight, kbEnter}, {cmTestSong}},
        KeyCase{"LeftWrapsToTheLastMenu", {kbAltT, kbLeft, kbEnter}, {cmTestHelp}},
        KeyCase{"F10ActivatesTheBarDownOpens", {kbF10, kbDown, kbEnter}, {cmTestNew}},
        KeyCase{"EscClosesBoxThenBar", {kbAltT, kbEsc, kbEsc, kbF2}, {cmTestStart}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopTest, DisabledItemDoesNotChoose) {
  TView::disableCommand(cmTestOff);
  keys({kbAltT, kbDown, kbDown, kbEnter, kbEsc, kbEsc});
  run();
  EXPECT_TRUE(app().commands.empty());
  TView::enableCommand(cmTestOff);
  keys({kbAltT, kbDown, kbDown, kbEnter});
  run();
  EXPECT_EQ(app().commands, std::vector<std::uint16_t>{cmTestOff});
}

TEST_F(DesktopTest, AKeyLeftInTheBufferByADirectPollReachesTheFramework) {
  keys({kbF2});
  // A loop of the program's own looks at the buffer without taking the key ...
  EXPECT_TRUE(dos::KeyWaiting());
  EXPECT_TRUE(dos::KeyWaiting());
  // ... and the framework's next fetch gets it.
  run();
  EXPECT_EQ(app().commands, std::vector<std::uint16_t>{cmTestStart});
}

TEST_F(DesktopTest, GetEventReturnsAnEmptyEventAtOnceAndIdlesBriefly) {
  pc::Machine& machine = devices::TheMachine();
  PortOut(0x40, 0xA9);  // the program's 1 kHz timer: the nap ends on its next tick
  PortOut(0x40, 0x04);
  WaitForInterrupt();
  WaitForInterrupt();
  const auto before = machine.now();
  TEvent event;
  app().getEvent(event);
  EXPECT_EQ(event.what, evNothing);
  EXPECT_EQ(app().idles, 1);
  EXPECT_LE(machine.now() - before, 2 * pc::kNanosPerMs);
  // With a key waiting there is no nap at all.
  keys({'x'});
  const auto withKey = machine.now();
  app().getEvent(event);
  EXPECT_EQ(event.what, evKeyDown);
  EXPECT_EQ(event.keyDown.keyCode, 'x');
  EXPECT_EQ(machine.now(), withKey);
}

TEST_F(DesktopTest, HandleEventRunsOnEveryPassOfTheLoop) {
  for (int i = 0; i < 5; ++i) app().script.push_back([] {});
  run();
  // Every idle pass hands its empty event to the application's handleEvent.
  EXPECT_GE(app().idles, 6);
  EXPECT_EQ(app().emptyPasses, app().idles);
}

TEST_F(DesktopTest, MessageReturnsTheAnswerOfTheHandler) {
  class Answering : public TView {
   public:
    Answering() : TView(TRect(0, 0, 1, 1)) { eventMask |= evBroadcast; }
    void handleEvent(TEvent& event) override {
      if (event.what == evBroadcast && event.message.command == 500) clearEvent(event);
    }
  };
  auto* v = desktop().insert(std::make_unique<Answering>());
  EXPECT_EQ(message(&desktop(), evBroadcast, 500, nullptr), v);
  EXPECT_EQ(message(&desktop(), evBroadcast, 501, nullptr), nullptr);
  EXPECT_EQ(message(nullptr, evBroadcast, 500, nullptr), nullptr);
}

TEST_F(DesktopTest, WindowsByMouseAndNumber) {
  auto* one = desktop().insert(std::make_unique<TWindow>(TRect(0, 0, 30, 8), "Eins", 1));
  auto* two = desktop().insert(std::make_unique<TWindow>(TRect(40, 0, 70, 8), "Zwei", 2));
  EXPECT_TRUE(two->getState(sfActive));
  keys({kbAlt1});
  app().script.push_back([&] {
    EXPECT_TRUE(one->getState(sfActive));
    // Drag window one by its top line two columns right and one row down.
    dos::StuffMouseEvent({pc::MouseEvent::Kind::Down, 10, 1, 1, false});
    dos::StuffMouseEvent({pc::MouseEvent::Kind::Move, 12, 2, 1, false});
    dos::StuffMouseEvent({pc::MouseEvent::Kind::Up, 12, 2, 0, false});
  });
  app().script.push_back([&] {
    EXPECT_EQ(one->origin, (TPoint{2, 1}));
    EXPECT_EQ(text(2, 2, 3), "\xC9");
    // Its close icon, screen column 4 to 6 of row 2.
    dos::StuffMouseEvent({pc::MouseEvent::Kind::Down, 5, 2, 1, false});
    dos::StuffMouseEvent({pc::MouseEvent::Kind::Up, 5, 2, 0, false});
  });
  run();
  EXPECT_EQ(desktop().indexOf(one), desktop().count());  // closed and gone
  EXPECT_TRUE(two->getState(sfActive));
  EXPECT_EQ(text(2, 2, 3), "\xB0");
}

}  // namespace
