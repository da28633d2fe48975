// The scroller in a blue window with the window's standard scroll bars, and static texts.

#include <memory>
#include <ostream>
#include <string>

#include "controls_fixture.h"
#include "tv/tdialog.h"
#include "tv/tscrollbar.h"
#include "tv/tscroller.h"
#include "tv/tstatictext.h"
#include "tv/twindow.h"

namespace {

// Draws the line number and column offset it shows, so scrolling can be seen.
class NumberScroller : public TScroller {
 public:
  using TScroller::TScroller;
  // Each row is filled with blanks over its full width before the text goes in, so a shorter text
  // leaves nothing of a longer one behind.
  void draw() override {
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
      b.moveChar(0, ' ', mapColor(1), size.x);
      b.moveStr(0, "L" + std::to_string(delta.y + y) + " C" + std::to_string(delta.x), mapColor(1));
      writeLine(0, y, size.x, 1, b);
    }
  }
};

class ScrollerInWindow : public ControlsTest {
 protected:
  // The window is put together completely before the desktop takes it over. The raw pointers kept
  // here stay good after the move, since only ownership changes hands, and they end with the
  // window in TearDown.
  void SetUp() override {
    ControlsTest::SetUp();
    // The help rectangle: 14 rows, 12 text rows inside the frame.
    auto w = std::make_unique<TWindow>(TRect(0, 6, 79, 20), "ALLGEM.HLP", wnNoNumber);
    // sbHandleKeyboard makes the bars answer keys sent to the window, which the key test relies
    // on.
    hbar = w->standardScrollBar(sbHorizontal | sbHandleKeyboard);
    vbar = w->standardScrollBar(sbVertical | sbHandleKeyboard);
    TRect inside = w->getExtent();
    // The window measures 79 by 14; one cell off every side leaves 77 by 12 for the scroller. The
    // expected values in the tests below follow from these two numbers.
    inside.grow(-1, -1);
    scroller = w->insert(std::make_unique<NumberScroller>(inside, hbar, vbar));
    window = desktop().insert(std::move(w));
  }
  void TearDown() override {
    // The window goes first, while the desktop it stands on still exists.
    desktop().destroy(window);
    ControlsTest::TearDown();
  }

  TWindow* window = nullptr;
  TScrollBar* hbar = nullptr;
  TScrollBar* vbar = nullptr;
  NumberScroller* scroller = nullptr;
};

TEST_F(ScrollerInWindow, LimitSetsTheBarsSoTheLastLineReachesTheBottom) {
  scroller->setLimit(255, 30);
  EXPECT_EQ(vbar->maxVal, 18);   // 30 lines, 12 shown
  EXPECT_EQ(hbar->maxVal, 178);  // 255 columns, 77 shown
  // A page is one less than the 12 visible rows, so one line of the old page stays in view.
  EXPECT_EQ(vbar->pgStep, 11);
  // A text smaller than the view gives a maximum of 0, not the negative difference of -12 or -77.
  scroller->setLimit(0, 0);
  EXPECT_EQ(vbar->maxVal, 0);
  EXPECT_EQ(hbar->maxVal, 0);
}

TEST_F(ScrollerInWindow, NormalTextIsYellowOnBlue) {
  const TPoint at = scroller->makeGlobal({0, 0});
  EXPECT_EQ(text(at.x, at.y, at.x + 5), "L0 C0");
  EXPECT_EQ(attrAt(at.x, at.y), 0x1E);
  // This cell lies to the right of "L3 C0", so it checks the colour of the blank fill as well as
  // that of the text.
  EXPECT_EQ(attrAt(at.x + 10, at.y + 3), 0x1E);
}

TEST_F(ScrollerInWindow, KeysOnTheWindowsBarsScrollTheView) {
  // 100 columns less the 77 shown leave 23 to scroll sideways, so kbRight has room to move.
  scroller->setLimit(100, 30);
  send(*window, kbDown);
  send(*window, kbDown);
  send(*window, kbRight);
  EXPECT_EQ(scroller->delta, (TPoint{1, 2}));
  const TPoint at = scroller->makeGlobal({0, 0});
  EXPECT_EQ(text(at.x, at.y, at.x + 5), "L2 C1");
  // The jump goes to the last position, 30 - 12 = 18; a page up then takes off 11 and gives 7.
  send(*window, kbCtrlPgDn);
  EXPECT_EQ(scroller->delta.y, 18);
  send(*window, kbPgUp);
  EXPECT_EQ(scroller->delta.y, 7);
  scroller->scrollTo(3, 0);
  EXPECT_EQ(scroller->delta, (TPoint{3, 0}));
  EXPECT_EQ(text(at.x, at.y, at.x + 5), "L0 C3");
}

struct StaticTextCase {
  const char* name;
  std::string text;
  int width;
  std::vector<std::string> rows;
};
void PrintTo(const StaticTextCase& c, std::ostream* os) { *os << c.name; }

class StaticTextLayout : public ControlsTest, public ::testing::WithParamInterface<StaticTextCase> {};

TEST_P(StaticTextLayout, BreaksWrapsAndCentres) {
  const StaticTextCase& c = GetParam();
  auto d = std::make_unique<TDialog>(TRect(0, 0, 40, 10), "");
  // The view is made as high as the list of expected rows, so an extra blank row in a case proves
  // that nothing follows the text.
  const int rows = static_cast<int>(c.rows.size());
  auto* st = d->insert(std::make_unique<TStaticText>(TRect(2, 2, 2 + c.width, 2 + rows), c.text));
  TDialog* shown = desktop().insert(std::move(d));
  for (int y = 0; y < rows; ++y) {
    const TPoint at = st->makeGlobal({0, y});
    EXPECT_EQ(text(at.x, at.y, at.x + c.width), c.rows[static_cast<std::size_t>(y)]) << "row " << y;
  }
  desktop().destroy(shown);
}

// Expected rows are padded to the full width. A leading \x03 centres its line, also after
// wrapping, and an odd blank goes to the right: "cc" in 5 columns gets one blank before and two
// after. The blank at which a line wraps is dropped, so "drei" starts at column 0. The literal
// "\x03" "aa bb cc" is split because the hex escape would otherwise swallow the letters a and b
// that follow it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaticTextLayout,
    ::testing::Values(
        StaticTextCase{"Plain", "Takt", 6, {"Takt  "}},
        StaticTextCase{"LineBreak", "Ein Takt\nzwei", 10, {"Ein Takt  ", "zwei      "}},
        StaticTextCase{"CarriageReturn", "a\rb\r\nc", 3, {"a  ", "b  ", "c  "}},
        StaticTextCase{"WrapsAtWords", "eins zwei drei", 9, {"eins zwei", "drei     ", "         "}},
        StaticTextCase{"LongWordIsCut", "abcdefghijk", 5, {"abcde", "fghij", "k    "}},
        StaticTextCase{"Centred", "\x03Mitte\nlinks", 9, {"  Mitte  ", "links    "}},
        StaticTextCase{"CentredWrapped", "\x03" "aa bb cc", 5, {"aa bb", " cc  "}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
