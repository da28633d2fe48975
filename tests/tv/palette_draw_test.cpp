// Colours through the palette chain, clipped drawing into video memory, locked groups, and the
// typed data record handed to a group's views in insertion order.

#include <memory>
#include <stdexcept>
#include <string>

#include "desktop_fixture.h"
#include "tv/tdialog.h"
#include "tv/tscroller.h"
#include "tv/twindow.h"

namespace {

struct ColourCase {
  std::uint8_t entry;
  std::uint8_t attr;
};

class PlainViewColours : public DesktopTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(PlainViewColours, MapThroughTheApplicationPalette) {
  // The view has to be inserted before its colours are asked for, since mapColor climbs from owner
  // to owner up to the application. In the result the high digit is the background and the low one
  // the text: 0x71 is blue on light grey.
  auto* view = desktop().insert(std::make_unique<TView>(TRect(20, 3, 60, 7)));
  EXPECT_EQ(view->mapColor(GetParam().entry), GetParam().attr);
}

INSTANTIATE_TEST_SUITE_P(Entries, PlainViewColours,
                         ::testing::Values(ColourCase{1, 0x71}, ColourCase{2, 0x70}, ColourCase{4, 0x74},
                                           ColourCase{12, 0x31}));

TEST_F(DesktopTest, PlainViewDrawsItselfInColourOne) {
  desktop().insert(std::make_unique<TView>(TRect(20, 3, 60, 7)));
  // Bounds count from the desktop, which starts at screen row 1, and their lower right corner is
  // exclusive: rows 3 to 6 appear on screen rows 4 to 7, so row 8 is background again.
  EXPECT_EQ(text(20, 4, 60), std::string(40, ' '));
  EXPECT_EQ(attrAt(20, 4), 0x71);
  EXPECT_EQ(text(19, 4, 20), "\xB0");
  EXPECT_EQ(text(20, 8, 21), "\xB0");
}

TEST_F(DesktopTest, ScrollerTextInABlueWindowIsYellowOnBlue) {
  auto* window = desktop().insert(std::make_unique<TWindow>(TRect(0, 5, 80, 19), "HILFE", wnNoNumber));
  TRect inside = window->getExtent();
  inside.grow(-1, -1);
  auto* scroller = window->insert(std::make_unique<TScroller>(inside, nullptr, nullptr));
  EXPECT_EQ(scroller->mapColor(1), 0x1E);
  EXPECT_EQ(scroller->mapColor(2), 0x71);
}

TEST_F(DesktopTest, GreyDialogEntries) {
  auto* dialog = desktop().insert(std::make_unique<TDialog>(TRect(0, 0, 40, 10), "D"));
  EXPECT_EQ(dialog->mapColor(6), 0x70);   // static text
  EXPECT_EQ(dialog->mapColor(10), 0x20);  // button
  EXPECT_EQ(dialog->mapColor(11), 0x2B);  // default button
  EXPECT_EQ(dialog->mapColor(19), 0x1F);  // input line
}

TEST_F(DesktopTest, BlackWhiteAndMonochromePalettes) {
  auto* view = desktop().insert(std::make_unique<TView>(TRect(0, 0, 1, 1)));
  EXPECT_EQ(cpAppBlackWhite.size(), cpAppColor.size());
  EXPECT_EQ(cpAppMonochrome.size(), cpAppColor.size());
  // The palette choice is static and read at each mapColor call, so the inserted view follows it
  // at once. It also outlives the test, which is why apColor has to be set again at the end.
  TProgram::appPalette = apBlackWhite;
  EXPECT_EQ(view->mapColor(1), 0x70);
  EXPECT_EQ(view->mapColor(4), 0x7F);
  TProgram::appPalette = apMonochrome;
  EXPECT_EQ(view->mapColor(1), 0x07);
  TProgram::appPalette = apColor;
  EXPECT_EQ(view->mapColor(1), 0x71);
}

TEST_F(DesktopTest, ColoursAPaletteDoesNotHaveShowTheErrorAttribute) {
  auto* window = desktop().insert(std::make_unique<TWindow>(TRect(0, 0, 30, 8), "W", wnNoNumber));
  // Entries count from 1, so 9 is the first number past the end and 0 lies before the start.
  EXPECT_EQ(window->mapColor(9), errorAttr);  // a window has 8 entries
  EXPECT_EQ(window->mapColor(0), errorAttr);
}

// A view that writes one text row, for the clipping tests.
class Line : public TView {
 public:
  Line(const TRect& r, std::string t) : TView(r), text(std::move(t)) {}
  void draw() override {
    TDrawBuffer b;
    // The dots fill the full width first, so that a text shorter than the view leaves no cell
    // unset.
    b.moveChar(0, '.', mapColor(2), size.x);
    b.moveStr(0, text, mapColor(2));
    writeLine(0, 0, size.x, size.y, b);
  }
  std::string text;
};

TEST_F(DesktopTest, WritesAreClippedToOwnersAndToViewsInFront) {
  // Partly left of the desktop: only its visible part is written.
  desktop().insert(std::make_unique<Line>(TRect(-3, 2, 7, 3), "abcdefghij"));
  // The view starts at column -3, so a, b and c fall outside; d lands in column 0, j in column 6,
  // and column 7 shows the background.
  EXPECT_EQ(text(0, 3, 8), "defghij\xB0");
  // Behind a window: only the uncovered cells change when it draws again.
  auto* behind = desktop().insert(std::make_unique<Line>(TRect(10, 5, 30, 6), "0123456789ABCDEFGHIJ"));
  desktop().insert(std::make_unique<TWindow>(TRect(15, 4, 25, 8), "", wnNoNumber));
  behind->text = "abcdefghijklmnopqrst";
  // Column 10 holds a, so the window over columns 15 to 24 hides f to o and p reappears at 25.
  // Columns 25 and 26 lie in the window's shadow, which changes the attribute but keeps the
  // letter; 27 has the view's own colour.
  behind->drawView();
  EXPECT_EQ(text(10, 6, 15), "abcde");
  EXPECT_EQ(text(15, 6, 16), "\xBA");  // the window's left side
  EXPECT_EQ(text(25, 6, 30), "pqrst");
  EXPECT_EQ(attrAt(25, 6), 0x08);  // under the window's shadow
  EXPECT_EQ(attrAt(27, 6), 0x70);
}

TEST_F(DesktopTest, ALockedGroupDrawsOnceWhenUnlocked) {
  auto* line = desktop().insert(std::make_unique<Line>(TRect(0, 0, 10, 1), "vorher"));
  desktop().lock();
  line->text = "nachher";
  // The lock holds this drawing back from the screen until unlock() draws the group, so each
  // lock() needs its unlock().
  line->drawView();
  EXPECT_EQ(text(0, 1, 6), "vorher");
  desktop().unlock();
  EXPECT_EQ(text(0, 1, 7), "nachher");
}

// A view that transfers `n` text fields, each its name and a number.
class Fields : public TView {
 public:
  Fields(std::string name, std::size_t n) : TView(TRect(0, 0, 1, 1)), name(std::move(name)), n(n) {}
  // The size counts fields of the record, not bytes; the group uses it to cut out each view's
  // share.
  std::size_t dataSize() override { return n; }
  void setData(TConstDataFields record) override {
    seen.clear();
    for (const auto& f : record) seen += std::get<std::string>(f) + ";";
  }
  void getData(TDataFields record) override {
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = name + std::to_string(i);
  }
  std::string name;
  std::size_t n;
  std::string seen;
};

TEST_F(DesktopTest, DataRecordFieldsGoToTheViewsInInsertionOrder) {
  TDialog dialog(TRect(0, 0, 40, 10), "Daten");
  auto* a = dialog.insert(std::make_unique<Fields>("a", 1));
  dialog.insert(std::make_unique<TView>(TRect(0, 0, 1, 1)));  // no data
  auto* b = dialog.insert(std::make_unique<Fields>("b", 2));
  // One field for a, none for the plain view and two for b: a gets x, b gets y and z. On the way
  // back record[2] is b's second field, hence b1.
  EXPECT_EQ(dialog.dataSize(), 3u);
  TDataRecord record{std::string("x"), std::string("y"), std::string("z")};
  dialog.setData(record);
  EXPECT_EQ(a->seen, "x;");
  EXPECT_EQ(b->seen, "y;z;");
  dialog.getData(record);
  EXPECT_EQ(std::get<std::string>(record[0]), "a0");
  EXPECT_EQ(std::get<std::string>(record[2]), "b1");
  TDataRecord tooShort{std::string("x")};
  EXPECT_THROW(dialog.setData(tooShort), std::invalid_argument);
  // The count is right but the first field holds a number, so std::get in Fields::setData throws;
  // the short record before it is refused for its length.
  TDataRecord wrongKind{std::uint16_t{1}, std::string("y"), std::string("z")};
  EXPECT_THROW(dialog.setData(wrongKind), std::bad_variant_access);
}

}  // namespace
