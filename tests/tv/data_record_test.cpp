// Data records through dialogs: set and get with input lines, check boxes, radio buttons and a
// list box (labels, static texts and scroll bars carry no data), and validators that refuse
// and keep the dialog open.

#include <memory>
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
#include "tv/tstatictext.h"
#include "tv/tstringcollection.h"

namespace {

class DataRecords : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    for (const char* s : {"001", "014", "100", "2000"}) bars.insert(std::make_unique<std::string>(s));
  }

  // The options dialog's shape: OK, Abbruch, bar number, tempo, check boxes, a list with its
  // bar, radio buttons.
  std::unique_ptr<TDialog> makeDialog() {
    auto d = std::make_unique<TDialog>(TRect(20, 5, 70, 17), "Optionen");
    d->insert(std::make_unique<TButton>(TRect(19, 9, 29, 11), "~O~K", cmOK, bfDefault));
    d->insert(std::make_unique<TButton>(TRect(33, 9, 43, 11), "~A~bbruch", cmCancel, bfNormal));
    barField = d->insert(std::make_unique<TInputLine>(TRect(2, 2, 7, 3), 3));
    d->insert(std::make_unique<TLabel>(TRect(1, 1, 6, 2), "Takt", barField));
    tempoField = d->insert(std::make_unique<TInputLine>(TRect(12, 2, 18, 3), 4, std::make_unique<TRangeValidator>(0, 220)));
    d->insert(std::make_unique<TLabel>(TRect(12, 1, 18, 2), "Tempo", tempoField));
    boxes = d->insert(std::make_unique<TCheckBoxes>(TRect(30, 3, 47, 5), std::vector<std::string>{"~D~B on", "~A~nz"}));
    d->insert(std::make_unique<TStaticText>(TRect(30, 6, 40, 7), "Klang"));
    radios = d->insert(std::make_unique<TRadioButtons>(TRect(30, 7, 47, 9), std::vector<std::string>{"Voc", "FM"}));
    TScrollBar* bar = d->insert(std::make_unique<TScrollBar>(TRect(7, 3, 8, 9)));
    list = d->insert(std::make_unique<TListBox>(TRect(2, 3, 7, 9), 1, bar));
    return d;
  }

  TDataRecord record() { return {std::string("014"), std::string("120"), std::uint16_t{2}, std::uint16_t{1}, TListBoxData{&bars, 2}}; }

  TStringCollection bars{5, 5};
  TInputLine* barField = nullptr;
  TInputLine* tempoField = nullptr;
  TCheckBoxes* boxes = nullptr;
  TRadioButtons* radios = nullptr;
  TListBox* list = nullptr;
};

TEST_F(DataRecords, SetAndGetInInsertionOrder) {
  auto dialog = makeDialog();
  ASSERT_EQ(dialog->dataSize(), 5u);
  TDataRecord rec = record();
  dialog->setData(TConstDataFields(rec));
  EXPECT_EQ(barField->data, "014");
  EXPECT_EQ(tempoField->data, "120");
  EXPECT_EQ(boxes->value, 2u);
  EXPECT_EQ(radios->value, 1u);
  EXPECT_EQ(radios->sel, 1);
  EXPECT_EQ(list->list(), &bars);
  EXPECT_EQ(list->focused, 2);

  barField->data = "7";
  boxes->press(0);
  radios->press(0);
  list->focusItemNum(3);
  TDataRecord out(dialog->dataSize(), std::string());
  dialog->getData(TDataFields(out));
  EXPECT_EQ(std::get<std::string>(out[0]), "7");
  EXPECT_EQ(std::get<std::string>(out[1]), "120");
  EXPECT_EQ(std::get<std::uint16_t>(out[2]), 3);
  EXPECT_EQ(std::get<std::uint16_t>(out[3]), 0);
  EXPECT_EQ(std::get<TListBoxData>(out[4]).items, &bars);
  EXPECT_EQ(std::get<TListBoxData>(out[4]).selection, 3);
}

TEST_F(DataRecords, InputLinesCutTextsToTheirLength) {
  auto dialog = makeDialog();
  TDataRecord rec = record();
  rec[0] = std::string("12345");
  dialog->setData(TConstDataFields(rec));
  EXPECT_EQ(barField->data, "123");
}

TEST_F(DataRecords, ExecuteDialogFillsAndReadsBack) {
  TDataRecord rec = record();
  // The last control that can take the focus is the list: Space picks nothing here, Up moves
  // to "014"; Shift-Tab back to the radio buttons, Up to "Voc"; Enter confirms.
  ASSERT_TRUE(stuff({kbUp, kbShiftTab, kbUp, kbEnter}));
  EXPECT_EQ(app().executeDialog(makeDialog(), &rec), cmOK);
  EXPECT_EQ(std::get<TListBoxData>(rec[4]).selection, 1);
  EXPECT_EQ(std::get<std::uint16_t>(rec[3]), 0);
  EXPECT_EQ(std::get<std::string>(rec[0]), "014");
}

TEST_F(DataRecords, CancelLeavesTheRecordAlone) {
  TDataRecord rec = record();
  ASSERT_TRUE(stuff({kbUp, kbEsc}));
  EXPECT_EQ(app().executeDialog(makeDialog(), &rec), cmCancel);
  EXPECT_EQ(std::get<TListBoxData>(rec[4]).selection, 2);
}

TEST_F(DataRecords, RangeValidatorRefusesShowsItsMessageAndKeepsTheDialogOpen) {
  TDataRecord rec = record();
  rec[1] = std::string("300");
  bool sawMessage = false;
  app().beforeEvent = [&] {
    const std::string s = screen();
    if (s.find("Wert liegt nicht zwischen  0 und") != std::string::npos && s.find("220") != std::string::npos) {
      sawMessage = true;
    }
  };
  // Enter: refused, the message box opens; Enter closes it and the tempo field has the
  // focus with its text selected; "99" replaces it; Enter confirms.
  ASSERT_TRUE(stuff({kbEnter, kbEnter, '9', '9', kbEnter}));
  EXPECT_EQ(app().executeDialog(makeDialog(), &rec), cmOK);
  EXPECT_TRUE(sawMessage);
  EXPECT_EQ(std::get<std::string>(rec[1]), "99");
}

TEST_F(DataRecords, AnEmptyRangeFieldIsRefusedButCancelStillCloses) {
  TDataRecord rec = record();
  rec[1] = std::string("");
  int messages = 0;
  bool boxOpen = false;
  app().beforeEvent = [&] {
    const bool open = screen().find("Wert liegt nicht zwischen") != std::string::npos;
    if (open && !boxOpen) ++messages;
    boxOpen = open;
  };
  ASSERT_TRUE(stuff({kbEnter, kbEnter, kbEsc}));
  EXPECT_EQ(app().executeDialog(makeDialog(), &rec), cmCancel);
  EXPECT_EQ(messages, 1);
}

TEST_F(DataRecords, TheRefusedFieldTakesTheFocus) {
  auto dialog = makeDialog();
  TDataRecord rec = record();
  rec[1] = std::string("x");
  dialog->setData(TConstDataFields(rec));
  TDialog* shown = desktop().insert(std::move(dialog));
  barField->select();
  ASSERT_TRUE(stuff({kbEnter}));  // answers the message box
  EXPECT_FALSE(shown->valid(cmOK));
  EXPECT_TRUE(tempoField->getState(sfFocused));
  EXPECT_TRUE(shown->valid(cmCancel));
  desktop().destroy(shown);
}

}  // namespace
