// A dialog with every control, checked by characters and attributes at chosen cells (the grey
// dialog's colours: static text 0x70, label shortcut 0x7E, input line 0x1F / 0x2F, cluster
// 0x30 / 0x3F, scroll bar 0x13, list 0x30 / 0x2F, button 0x20 / 0x2B / 0x2F, shadow 0x70).

#include <memory>
#include <string>

#include "controls_fixture.h"
#include "tv/tbutton.h"
#include "tv/tcheckboxes.h"
#include "tv/tdialog.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/tlistbox.h"
#include "tv/tradiobuttons.h"
#include "tv/tscrollbar.h"
#include "tv/tstatictext.h"
#include "tv/tstringcollection.h"

namespace {

// The dialog lies at (10, 2) of the desktop, which starts on screen row 1: a control at
// (x, y) of the dialog is at screen (10 + x, 3 + y).
constexpr int kLeft = 10;
constexpr int kTop = 3;

class EveryControlDialog : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    for (const char* s : {"014", "002", "100"}) bars.insert(std::make_unique<std::string>(s));
    auto d = std::make_unique<TDialog>(TRect(10, 2, 70, 22), "Alles");
    d->insert(std::make_unique<TStaticText>(TRect(2, 2, 20, 3), "Text"));
    input = d->insert(std::make_unique<TInputLine>(TRect(9, 4, 20, 5), 10));
    label = d->insert(std::make_unique<TLabel>(TRect(2, 4, 8, 5), "~N~ame", input));
    boxes = d->insert(std::make_unique<TCheckBoxes>(TRect(2, 6, 20, 8), std::vector<std::string>{"~D~B on", "~A~nz"}));
    radios = d->insert(
        std::make_unique<TRadioButtons>(TRect(22, 6, 40, 9), std::vector<std::string>{"1/8", "1/16", "Triolen"}));
    bar = d->insert(std::make_unique<TScrollBar>(TRect(2, 10, 22, 11)));
    bar->setParams(0, 0, 99, 20, 5);
    TScrollBar* listBar = d->insert(std::make_unique<TScrollBar>(TRect(30, 10, 31, 14)));
    list = d->insert(std::make_unique<TListBox>(TRect(24, 10, 30, 14), 1, listBar));
    list->newList(&bars);
    ok = d->insert(std::make_unique<TButton>(TRect(2, 15, 12, 17), "O~K~", cmOK, bfDefault));
    cancel = d->insert(std::make_unique<TButton>(TRect(14, 15, 24, 17), "Abbruch", cmCancel, bfNormal));
    dialog = desktop().insert(std::move(d));
  }
  void TearDown() override {
    desktop().destroy(dialog);
    ControlsTest::TearDown();
  }

  static int sx(int x) { return kLeft + x; }
  static int sy(int y) { return kTop + y; }

  TStringCollection bars{5, 5};
  TDialog* dialog = nullptr;
  TInputLine* input = nullptr;
  TLabel* label = nullptr;
  TCheckBoxes* boxes = nullptr;
  TRadioButtons* radios = nullptr;
  TScrollBar* bar = nullptr;
  TListBox* list = nullptr;
  TButton* ok = nullptr;
  TButton* cancel = nullptr;
};

TEST_F(EveryControlDialog, DrawsEachControlInItsColours) {
  // The last control inserted that can take the focus has it.
  EXPECT_TRUE(cancel->getState(sfFocused));

  EXPECT_EQ(text(sx(2), sy(2), sx(6)), "Text");
  EXPECT_EQ(attrAt(sx(2), sy(2)), 0x70);

  EXPECT_EQ(text(sx(3), sy(4), sx(7)), "Name");
  EXPECT_EQ(attrAt(sx(3), sy(4)), 0x7E);  // the hot key
  EXPECT_EQ(attrAt(sx(4), sy(4)), 0x70);
  EXPECT_EQ(attrAt(sx(9), sy(4)), 0x1F);  // input line, not focused

  EXPECT_EQ(text(sx(2), sy(6), sx(12)), " [ ] DB on");
  EXPECT_EQ(text(sx(2), sy(7), sx(10)), " [ ] Anz");
  EXPECT_EQ(attrAt(sx(2), sy(6)), 0x30);
  EXPECT_EQ(attrAt(sx(7), sy(6)), 0x3E);  // D, the hot key
  EXPECT_EQ(text(sx(22), sy(6), sx(30)), " (\x07) 1/8");
  EXPECT_EQ(text(sx(22), sy(8), sx(34)), " ( ) Triolen");

  EXPECT_EQ(charAt(sx(2), sy(10)), '\x11');
  EXPECT_EQ(charAt(sx(3), sy(10)), '\xFE');  // value 0: indicator next to the left arrow
  EXPECT_EQ(charAt(sx(4), sy(10)), '\xB1');
  EXPECT_EQ(charAt(sx(21), sy(10)), '\x10');
  EXPECT_EQ(attrAt(sx(4), sy(10)), 0x13);
  EXPECT_EQ(charAt(sx(30), sy(10)), '\x1E');  // the list's vertical bar
  EXPECT_EQ(charAt(sx(30), sy(13)), '\x1F');

  EXPECT_EQ(text(sx(25), sy(10), sx(28)), "002");
  EXPECT_EQ(text(sx(25), sy(11), sx(28)), "014");
  EXPECT_EQ(attrAt(sx(25), sy(10)), 0x3E);  // the focused item of a list without the focus
  EXPECT_EQ(attrAt(sx(25), sy(11)), 0x30);

  // The focused normal button has taken the default role: OK looks normal, Abbruch selected.
  EXPECT_EQ(text(sx(5), sy(15), sx(7)), "OK");
  EXPECT_EQ(attrAt(sx(5), sy(15)), 0x20);
  EXPECT_EQ(attrAt(sx(6), sy(15)), 0x2E);  // K, the hot key
  EXPECT_EQ(charAt(sx(11), sy(15)), '\xDC');  // shadow beside the first line
  EXPECT_EQ(attrAt(sx(11), sy(15)), 0x70);
  EXPECT_EQ(text(sx(3), sy(16), sx(12)), std::string(9, '\xDF'));  // shadow below
  EXPECT_EQ(charAt(sx(2), sy(16)), ' ');
  EXPECT_EQ(text(sx(15), sy(15), sx(22)), "Abbruch");
  EXPECT_EQ(attrAt(sx(15), sy(15)), 0x2F);
}

TEST_F(EveryControlDialog, FocusChangesColoursAndDefaultButton) {
  TDataRecord name{std::string("abc")};
  input->setData(TConstDataFields(name));
  input->select();
  EXPECT_EQ(attrAt(sx(9), sy(4)), 0x1F);   // the line's own colour stays
  EXPECT_EQ(attrAt(sx(10), sy(4)), 0x2F);  // its selected text
  EXPECT_EQ(attrAt(sx(3), sy(4)), 0x7E);   // lit label: shortcut stays
  EXPECT_EQ(attrAt(sx(4), sy(4)), 0x7F);   // lit label text
  EXPECT_EQ(attrAt(sx(5), sy(15)), 0x2B);  // OK is the default again
  EXPECT_TRUE(ok->amDefault);
  EXPECT_FALSE(cancel->amDefault);

  boxes->select();
  EXPECT_EQ(attrAt(sx(2), sy(6)), 0x3F);   // the item under the cursor, across its column:
  EXPECT_EQ(attrAt(sx(12), sy(6)), 0x3F);  // the widest text ("DB on", 5) and 6 cells
  EXPECT_EQ(attrAt(sx(13), sy(6)), 0x30);
  EXPECT_EQ(attrAt(sx(2), sy(7)), 0x30);
  EXPECT_EQ(attrAt(sx(4), sy(4)), 0x70);  // the label went dark

  list->select();
  EXPECT_EQ(attrAt(sx(25), sy(10)), 0x2F);  // focused item
  EXPECT_EQ(attrAt(sx(25), sy(11)), 0x30);
}

TEST_F(EveryControlDialog, ControlsRedrawTheirValues) {
  boxes->value = 2;
  radios->value = 2;
  bar->setValue(99);
  dialog->redraw();
  EXPECT_EQ(charAt(sx(4), sy(6)), ' ');
  EXPECT_EQ(charAt(sx(4), sy(7)), 'X');
  EXPECT_EQ(charAt(sx(24), sy(6)), ' ');
  EXPECT_EQ(charAt(sx(24), sy(8)), '\x07');
  EXPECT_EQ(charAt(sx(20), sy(10)), '\xFE');  // indicator at the right end
}

}  // namespace
