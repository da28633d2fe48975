// Keyboard and mouse behaviour of the controls, one view at a time in a dialog on the desktop.

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "tv/tbutton.h"
#include "tv/tcheckboxes.h"
#include "tv/tdialog.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/tlistbox.h"
#include "tv/tradiobuttons.h"
#include "tv/trangevalidator.h"
#include "tv/tscrollbar.h"
#include "tv/tstringcollection.h"

namespace {

// A dialog that remembers the broadcasts and commands that reached it.
class RecordingDialog : public TDialog {
 public:
  RecordingDialog() : TDialog(TRect(0, 0, 60, 18), "Test") {}
  // The event is recorded before the base class runs, since handling it may clear or rewrite it.
  // Commands are not kept here; tests read those through nextCommand().
  void handleEvent(TEvent& event) override {
    if (event.what == evBroadcast) {
      broadcasts.push_back(event.message.command);
      senders.push_back(event.message.infoPtr);
    }
    TDialog::handleEvent(event);
  }
  std::vector<std::uint16_t> broadcasts;
  // Filled in step with broadcasts, so the same index names the same event. Tests that clear
  // broadcasts alone break that pairing, and from then on just senders.back() can be relied on.
  std::vector<void*> senders;
};

class ControlKeys : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The desktop owns the dialog; this is a plain pointer that stays valid until TearDown()
    // destroys it.
    dialog = desktop().insert(std::make_unique<RecordingDialog>());
  }
  void TearDown() override {
    // Destroying the dialog goes through the desktop, so it comes before the base fixture is torn
    // down.
    desktop().destroy(dialog);
    ControlsTest::TearDown();
  }
  int count(std::uint16_t command) const {
    int n = 0;
    // Parsed as n += (c == command): a match adds 1, anything else 0.
    for (auto c : dialog->broadcasts) n += c == command;
    return n;
  }
  // The next command event the application holds, or 0; broadcasts put back on the way
  // (Enter's cmDefault) go to the dialog, as its modal loop would hand them on.
  std::uint16_t nextCommand() {
    // Ends at the first event that is not a broadcast. That event is used up, and a key or mouse
    // event gives 0 just as an empty queue does.
    for (;;) {
      TEvent e;
      app().getEvent(e);
      if (e.what == evBroadcast) {
        // For Enter, the dialog puts cmDefault in the queue; handing it back lets the default
        // button post its command, which a later turn of the loop returns. The broadcast is also
        // recorded on the way.
        dialog->handleEvent(e);
        continue;
      }
      return e.what == evCommand ? e.message.command : 0;
    }
  }

  RecordingDialog* dialog = nullptr;
};

// --- Input line -------------------------------------------------------------------------

struct EditCase {
  // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::string start;  // set as data: the whole text selected, as when a dialog opens
  std::vector<std::uint16_t> keys;
  std::string expected;
  int cursor;
};
// GoogleTest finds this by argument type, so it stays in the namespace of EditCase; failures then
// show the name and not the raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class InputLineEditing : public ControlKeys, public ::testing::WithParamInterface<EditCase> {};

TEST_P(InputLineEditing, EditsTheText) {
  const EditCase& c = GetParam();
  // Ten cells wide but at most 6 characters long, so the limit is met before the text has to
  // scroll.
  auto* line = dialog->insert(std::make_unique<TInputLine>(TRect(2, 2, 12, 3), 6));
  TDataRecord rec{c.start};
  // Setting the data selects the text, which is why a first key of '7' turns "014" into "7", while
  // Home first drops the selection and 'x' then gives "x014".
  line->setData(TConstDataFields(rec));
  for (auto k : c.keys) send(*dialog, k);
  EXPECT_EQ(line->data, c.expected);
  EXPECT_EQ(line->curPos, c.cursor);
}

// Two cases traced: for "abc", End puts the cursor at 3, two Lefts at 1, and Del removes the 'b',
// leaving "ac" with the cursor still at 1. With Home and Ins, 'X' and 'Y' overwrite 'a' and 'b',
// leaving "XYc" and the cursor at 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputLineEditing,
    ::testing::Values(
        EditCase{"TypingReplacesTheSelection", "014", {'7'}, "7", 1},
        EditCase{"HomeThenInsert", "014", {kbHome, 'x'}, "x014", 1},
        EditCase{"EndThenBackspace", "014", {kbEnd, kbBack}, "01", 2},
        EditCase{"BackspaceErasesTheSelection", "014", {kbBack}, "", 0},
        EditCase{"LeftAndDelete", "abc", {kbEnd, kbLeft, kbLeft, kbDel}, "ac", 1},
        EditCase{"RightStopsAtTheEnd", "ab", {kbHome, kbRight, kbRight, kbRight, 'c'}, "abc", 3},
        EditCase{"MaximumLength", "", {'1', '2', '3', '4', '5', '6', '7', '8'}, "123456", 6},
        EditCase{"InsertSwitchesToOverwrite", "abc", {kbHome, kbIns, 'X', 'Y'}, "XYc", 2},
        EditCase{"CtrlYClears", "abc", {kbHome, 0x1519}, "", 0},
        EditCase{"GermanLetters", "", {0x84, 0x94, 0xE1}, "\x84\x94\xE1", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlKeys, InputLineScrollsAndShowsArrows) {
  auto* line = dialog->insert(std::make_unique<TInputLine>(TRect(2, 2, 8, 3), 20));
  // After ten characters the cursor is at index 10; with four visible, the first one shown is 10 -
  // 4 = 6, the 'g'.
  sendText(*dialog, "abcdefghij");
  // 6 cells: a frame cell each side, four characters of text, the cursor after the last.
  EXPECT_EQ(line->firstPos, 6);
  const TPoint at = line->makeGlobal({0, 0});
  EXPECT_EQ(charAt(at.x, at.y), '\x11');  // more text to the left
  EXPECT_EQ(text(at.x + 1, at.y, at.x + 5), "ghij");
  int column = 0;
  int row = 0;
  // Reads the screen cursor and not curPos, so the step from text index to column is tested too: 1
  // + 10 - 6 = 5, and after Home 1 + 0 - 0 = 1.
  dos::GetCursorPosition(column, row);
  EXPECT_EQ(column, at.x + 5);  // after the last character
  EXPECT_EQ(row, at.y);
  send(*dialog, kbHome);
  dos::GetCursorPosition(column, row);
  EXPECT_EQ(column, at.x + 1);
  EXPECT_EQ(line->firstPos, 0);
  EXPECT_EQ(charAt(at.x + 5, at.y), '\x10');  // more text to the right
  EXPECT_EQ(attrAt(at.x + 5, at.y), 0x1A);
}

TEST_F(ControlKeys, InputLineValidatorTakesRefusedKeysBack) {
  auto* line = dialog->insert(std::make_unique<TInputLine>(TRect(2, 2, 8, 3), 4, std::make_unique<TRangeValidator>(0, 127)));
  // 'a', '-' and the space are refused one at a time and the text before them is kept. Typing
  // checks what may be part of a number, not the range: "12+" stays although it is no finished
  // number.
  sendText(*dialog, "1a-2 +");
  EXPECT_EQ(line->data, "12+");
}

// --- Buttons ------------------------------------------------------------------------------

TEST_F(ControlKeys, NormalButtonSendsItsCommandOnSpaceAltKeyAndLetter) {
  dialog->insert(std::make_unique<TButton>(TRect(2, 2, 12, 4), "~S~ichern", 300, bfNormal));
  send(*dialog, ' ');
  EXPECT_EQ(nextCommand(), 300);
  send(*dialog, kbAltS);
  EXPECT_EQ(nextCommand(), 300);
  // A newly inserted control that can be selected takes the focus, so from here on plain letters
  // go to the line and no longer to the button.
  auto* line = dialog->insert(std::make_unique<TInputLine>(TRect(2, 6, 12, 7), 5));
  send(*dialog, 's');  // the focused input line takes the letter
  EXPECT_EQ(line->data, "s");
  EXPECT_EQ(nextCommand(), 0);
  send(*dialog, kbAltS);  // Alt still reaches the button
  EXPECT_EQ(nextCommand(), 300);
}

TEST_F(ControlKeys, DefaultButtonPressesOnEnterAndFocusedButtonTakesItsRole) {
  auto* ok = dialog->insert(std::make_unique<TButton>(TRect(2, 2, 12, 4), "O~K~", 301, bfDefault));
  auto* other = dialog->insert(std::make_unique<TButton>(TRect(14, 2, 24, 4), "~A~nders", 302, bfNormal));
  auto* line = dialog->insert(std::make_unique<TInputLine>(TRect(2, 6, 12, 7), 5));
  EXPECT_TRUE(line->getState(sfFocused));
  // The input line has the focus, so Enter reaches OK by way of the cmDefault broadcast that
  // nextCommand() hands back to the dialog.
  send(*dialog, kbEnter);
  EXPECT_EQ(nextCommand(), 301);
  // A focused normal button takes the default role from OK, so the same Enter now gives 302. Once
  // the focus moves on to the input line, OK gets the role back.
  other->select();
  EXPECT_FALSE(ok->amDefault);
  send(*dialog, kbEnter);
  EXPECT_EQ(nextCommand(), 302);
  line->select();
  EXPECT_TRUE(ok->amDefault);
}

TEST_F(ControlKeys, BroadcastButtonBroadcastsToTheDialog) {
  auto* button = dialog->insert(std::make_unique<TButton>(TRect(2, 2, 12, 4), "\x18", 1000, bfBroadcast));
  send(*dialog, ' ');
  // A bfBroadcast button sends a message to its owner and posts no command, so the queue must be
  // empty.
  EXPECT_EQ(nextCommand(), 0);
  // ASSERT and not EXPECT: without a match the search below would return end() and the index into
  // senders would be out of range.
  ASSERT_EQ(count(1000), 1);
  EXPECT_EQ(count(cmRecordHistory), 1);
  const auto at = std::find(dialog->broadcasts.begin(), dialog->broadcasts.end(), std::uint16_t{1000});
  EXPECT_EQ(dialog->senders[static_cast<std::size_t>(at - dialog->broadcasts.begin())], button);
}

TEST_F(ControlKeys, ButtonPressesOnAClickReleasedOnIt) {
  auto* button = dialog->insert(std::make_unique<TButton>(TRect(2, 2, 12, 4), "O~K~", 303, bfNormal));
  const TPoint at = button->makeGlobal({3, 0});
  TEvent e = mouseDown(at.x, at.y);
  dialog->handleEvent(e);
  EXPECT_EQ(nextCommand(), 303);
  // Released outside: no press.
  TEvent away;
  // Built by hand, with the move and the release queued before the event is handled, because the
  // button follows the mouse inside handleEvent() until the release. The press is at column 3 of
  // the button; 20 further is column 23, outside its ten columns.
  away.what = evMouseDown;
  away.mouse.where = at;
  away.mouse.buttons = mbLeftButton;
  dos::StuffMouseEvent({pc::MouseEvent::Kind::Move, at.x + 20, at.y, 1, false});
  dos::StuffMouseEvent({pc::MouseEvent::Kind::Up, at.x + 20, at.y, 0, false});
  dialog->handleEvent(away);
  EXPECT_EQ(nextCommand(), 0);
}

TEST_F(ControlKeys, DisabledCommandDisablesTheButton) {
  // Disabled before the button is built, so that the button starts out disabled. The number must
  // be below 256, as higher commands cannot be disabled.
  TView::disableCommand(250);
  auto* button = dialog->insert(std::make_unique<TButton>(TRect(2, 2, 12, 4), "~X~", 250, bfNormal));
  EXPECT_TRUE(button->getState(sfDisabled));
  send(*dialog, kbAltX);
  EXPECT_EQ(nextCommand(), 0);
  // The set of enabled commands is shared by all views and outlives this test, so it is put back
  // for the tests that follow.
  TView::enableCommand(250);
}

// --- Labels -------------------------------------------------------------------------------

TEST_F(ControlKeys, LabelFocusesItsLinkByHotKeyAndClick) {
  // The link is created before the label, which takes a pointer to it. The second line, inserted
  // last, starts with the focus, so the label starts dark.
  auto* first = dialog->insert(std::make_unique<TInputLine>(TRect(10, 2, 20, 3), 5));
  auto* label = dialog->insert(std::make_unique<TLabel>(TRect(2, 2, 9, 3), "~T~akt", first));
  auto* second = dialog->insert(std::make_unique<TInputLine>(TRect(10, 4, 20, 5), 5));
  EXPECT_TRUE(second->getState(sfFocused));
  EXPECT_FALSE(label->light);
  send(*dialog, kbAltT);
  EXPECT_TRUE(first->getState(sfFocused));
  EXPECT_TRUE(label->light);
  second->select();
  EXPECT_FALSE(label->light);
  const TPoint at = label->makeGlobal({2, 0});
  TEvent e = mouseDown(at.x, at.y);
  dialog->handleEvent(e);
  EXPECT_TRUE(first->getState(sfFocused));
}

// --- Clusters -----------------------------------------------------------------------------

TEST_F(ControlKeys, CheckBoxesToggleBySpaceHotKeyAndClick) {
  // Item i is bit i of value. Space sets bit 0 (1), Down and Space bit 1 (3), Alt-G bit 2 (7) and
  // moves the cursor there; 'd' then clears bit 0 (6) and the click on row 1 clears bit 1 (4).
  auto* boxes = dialog->insert(
      std::make_unique<TCheckBoxes>(TRect(2, 2, 20, 5), std::vector<std::string>{"~D~B on", "~A~nz", "~G~leich"}));
  send(*dialog, ' ');
  EXPECT_EQ(boxes->value, 1u);
  send(*dialog, kbDown);
  send(*dialog, ' ');
  EXPECT_EQ(boxes->value, 3u);
  send(*dialog, kbAltG);
  EXPECT_EQ(boxes->value, 7u);
  EXPECT_EQ(boxes->sel, 2);
  send(*dialog, 'd');  // the focused cluster takes its letters
  EXPECT_EQ(boxes->value, 6u);
  const TPoint at = boxes->makeGlobal({2, 1});
  TEvent e = mouseDown(at.x, at.y);
  dialog->handleEvent(e);
  EXPECT_EQ(boxes->value, 4u);
}

TEST_F(ControlKeys, RadioButtonsFollowTheCursorInColumns) {
  // Two rows high: items 0, 1 in the first column, 2, 3 in the second.
  auto* radios = dialog->insert(
      std::make_unique<TRadioButtons>(TRect(2, 2, 40, 4), std::vector<std::string>{"~V~oc", "~F~M", "~S~peaker", "~M~idi"}));
  // value is the index of the chosen item, and moving the cursor chooses at once. Down goes from 0
  // to 1, Right adds the two rows of a column to give 3, and Down from the last item returns to 0.
  send(*dialog, kbDown);
  EXPECT_EQ(radios->value, 1u);
  send(*dialog, kbRight);
  EXPECT_EQ(radios->value, 3u);
  send(*dialog, kbDown);  // wraps round
  EXPECT_EQ(radios->value, 0u);
  send(*dialog, kbAltS);
  EXPECT_EQ(radios->value, 2u);
  // Item 3 is on row 1 of the second column, which starts at 3 ("Voc") + 6 = 9. Its mark is empty
  // because Alt-S has just chosen item 2.
  const TPoint m = radios->makeGlobal({0, 1});
  EXPECT_EQ(text(m.x + 9, m.y, m.x + 18), " ( ) Midi");  // second column: widest of the first + 6
}

TEST_F(ControlKeys, ASingleCheckBoxLeavesArrowsToItsOwner) {
  dialog->insert(std::make_unique<TCheckBoxes>(TRect(2, 2, 7, 3), std::vector<std::string>{""}));
  // The event is kept in a variable so it can be examined afterwards: with one item there is
  // nowhere to move, and the key must come back unhandled.
  TEvent e = key(kbDown);
  dialog->handleEvent(e);
  EXPECT_EQ(e.what, evKeyDown);
}

// --- Scroll bars --------------------------------------------------------------------------

struct BarKeyCase {
  bool vertical;
  int start;
  std::uint16_t key;
  int expected;
};

// The start value is written before std::hex, which stays set on the stream and would otherwise
// turn it into hexadecimal as well.
void PrintTo(const BarKeyCase& c, std::ostream* os) {
  *os << (c.vertical ? "vertical " : "horizontal ") << c.start << " key " << std::hex << c.key;
}

class ScrollBarKeys : public ControlKeys, public ::testing::WithParamInterface<BarKeyCase> {};

TEST_P(ScrollBarKeys, StepAndBroadcastTheChange) {
  const BarKeyCase& c = GetParam();
  // A width of one cell makes the bar vertical.
  auto* bar = dialog->insert(std::make_unique<TScrollBar>(c.vertical ? TRect(40, 2, 41, 12) : TRect(2, 2, 23, 3)));
  // A scroll bar cannot normally take the focus; without this flag select() would not bring it the
  // keys.
  bar->options |= ofSelectable;
  // Range 0 to 99, page step 20, arrow step 5: Left gives 50 - 5 = 45 and Ctrl-Right 50 + 20 = 70,
  // while 97 + 20 is held at 99 and 2 - 5 at 0.
  bar->setParams(c.start, 0, 99, 20, 5);
  bar->select();
  // Drops the broadcasts caused by the setup, so the count covers just the key. Home at 0 changes
  // nothing and must send none.
  dialog->broadcasts.clear();
  send(*dialog, c.key);
  EXPECT_EQ(bar->value, c.expected);
  EXPECT_EQ(count(cmScrollBarChanged), c.expected != c.start ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarKeys,
                         ::testing::Values(BarKeyCase{false, 50, kbLeft, 45}, BarKeyCase{false, 50, kbRight, 55},
                                           BarKeyCase{false, 50, kbCtrlLeft, 30},
                                           BarKeyCase{false, 50, kbCtrlRight, 70}, BarKeyCase{false, 50, kbHome, 0},
                                           BarKeyCase{false, 50, kbEnd, 99}, BarKeyCase{false, 2, kbLeft, 0},
                                           BarKeyCase{false, 97, kbCtrlRight, 99},
                                           BarKeyCase{false, 0, kbHome, 0}, BarKeyCase{true, 50, kbUp, 45},
                                           BarKeyCase{true, 50, kbPgDn, 70}, BarKeyCase{true, 50, kbCtrlPgUp, 0},
                                           BarKeyCase{true, 50, kbCtrlPgDn, 99}));

TEST_F(ControlKeys, ScrollBarMouseArrowsPagesAndIndicator) {
  auto* bar = dialog->insert(std::make_unique<TScrollBar>(TRect(2, 2, 23, 3)));  // 21 cells
  bar->setParams(50, 0, 99, 20, 5);
  const TPoint left = bar->makeGlobal({0, 0});
  TEvent e = mouseDown(left.x, left.y);
  dialog->handleEvent(e);
  EXPECT_EQ(bar->value, 45);
  // At 45 the indicator is in cell 1 + (45 * 18 + 49) / 99 = 9, so cell 19 lies to its right and
  // the click adds a page: 65.
  e = mouseDown(left.x + 19, left.y);  // the page area right of the indicator
  dialog->handleEvent(e);
  EXPECT_EQ(bar->value, 65);
  // Drag the indicator to the last page cell.
  const TPoint indicator = bar->makeGlobal({1 + (65 * 18 + 49) / 99, 0});
  // Queued before the press, since the bar follows the mouse inside handleEvent(). The drag goes
  // from cell 13, where 65 is shown, to cell 19, the last between the arrows, which stands for 99.
  dos::StuffMouseEvent({pc::MouseEvent::Kind::Move, left.x + 19, left.y, 1, false});
  e = mouseDown(indicator.x, indicator.y);
  dialog->handleEvent(e);
  EXPECT_EQ(bar->value, 99);
}

// --- List boxes ---------------------------------------------------------------------------

TEST_F(ControlKeys, ListBoxMovesTheFocusAndSelectsBySpaceAndDoubleClick) {
  TStringCollection items(10, 10);
  // The collection keeps its strings sorted; as they all have three digits, index i holds the text
  // of 100 + i.
  for (int i = 0; i < 12; ++i) items.insert(std::make_unique<std::string>(std::to_string(100 + i)));
  auto* vbar = dialog->insert(std::make_unique<TScrollBar>(TRect(8, 2, 9, 8)));
  auto* list = dialog->insert(std::make_unique<TListBox>(TRect(2, 2, 8, 8), 1, vbar));
  list->newList(&items);
  send(*dialog, kbDown);
  send(*dialog, kbDown);
  EXPECT_EQ(list->focused, 2);
  EXPECT_EQ(vbar->value, 2);
  // From 2, a page of 6 gives 8. That item must be the last visible row, so the top one is 8 - 6 +
  // 1 = 3.
  send(*dialog, kbPgDn);  // a page of 6 rows
  EXPECT_EQ(list->focused, 8);
  EXPECT_EQ(list->topItem, 3);
  send(*dialog, kbCtrlPgDn);
  EXPECT_EQ(list->focused, 11);
  send(*dialog, kbCtrlPgUp);
  EXPECT_EQ(list->focused, 0);

  dialog->broadcasts.clear();
  send(*dialog, ' ');
  EXPECT_EQ(count(cmListItemSelected), 1);
  EXPECT_EQ(dialog->senders.back(), list);

  // Ctrl-PgUp has scrolled back to the top, so row 3 shows item 3. A single click just moves the
  // focus there; the double click adds the second selection broadcast.
  const TPoint row3 = list->makeGlobal({1, 3});
  TEvent single = mouseDown(row3.x, row3.y);
  dialog->handleEvent(single);
  EXPECT_EQ(list->focused, 3);
  EXPECT_EQ(count(cmListItemSelected), 1);
  TEvent twice = mouseDown(row3.x, row3.y, true);
  dialog->handleEvent(twice);
  EXPECT_EQ(count(cmListItemSelected), 2);
  // The item is "103"; the second argument limits the length to two characters.
  EXPECT_EQ(list->getText(list->focused, 2), "10");

  vbar->setValue(7);  // the bar moves the focus too
  EXPECT_EQ(list->focused, 7);
}

TEST_F(ControlKeys, EmptyListBoxSaysSo) {
  auto* list = dialog->insert(std::make_unique<TListBox>(TRect(2, 2, 12, 6), 1, nullptr));
  // A list without a collection has no item, so Space must not report a selection. The text is
  // read from column 1, as the list leaves a blank cell before it.
  list->newList(nullptr);
  const TPoint at = list->makeGlobal({1, 0});
  EXPECT_EQ(text(at.x, at.y, at.x + 7), "<empty>");
  send(*dialog, ' ');
  EXPECT_EQ(count(cmListItemSelected), 0);
}

}  // namespace
