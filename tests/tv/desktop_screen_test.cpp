// The desktop on the text screen, checked by characters and attributes at chosen cells: menu
// bar, status line, background, windows with frame, title, icons and shadow, a dialog, an open
// menu box, and message boxes.

#include <memory>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "tv/msgbox.h"
#include "tv/tdialog.h"
#include "tv/twindow.h"

namespace {

TEST_F(DesktopTest, MenuBarStatusLineAndBackground) {
  EXPECT_EQ(text(0, 0, 21), "  Takt  Song  Hilfe  ");
  EXPECT_EQ(attrAt(0, 0), 0x70);
  EXPECT_EQ(attrAt(2, 0), 0x74);   // ~T~akt
  EXPECT_EQ(attrAt(3, 0), 0x70);
  EXPECT_EQ(attrAt(11, 0), 0x74);  // Son~g~
  EXPECT_EQ(attrAt(79, 0), 0x70);

  EXPECT_EQ(text(0, 24, 33), " Alt-X Exit  F2 Start  Esc Stop  ");
  EXPECT_EQ(attrAt(1, 24), 0x74);  // ~Alt-X~
  EXPECT_EQ(attrAt(5, 24), 0x74);
  EXPECT_EQ(attrAt(6, 24), 0x70);
  EXPECT_EQ(attrAt(13, 24), 0x74);  // ~F2~

  for (const TPoint p : {TPoint{0, 1}, TPoint{79, 1}, TPoint{40, 12}, TPoint{0, 23}}) {
    EXPECT_EQ(text(p.x, p.y, p.x + 1), "\xB0") << p.x << "," << p.y;
    EXPECT_EQ(attrAt(p.x, p.y), 0x71);
  }
}

TEST_F(DesktopTest, ActiveAndPassiveWindowsWithShadows) {
  auto* first = desktop().insert(std::make_unique<TWindow>(TRect(2, 14, 30, 20), "Erstes", 2));
  // On the desktop (row 1 on), rows 3 to 10, columns 10 to 39.
  auto* window = desktop().insert(std::make_unique<TWindow>(TRect(10, 2, 40, 10), "Fenster", 1));
  ASSERT_TRUE(window->getState(sfActive));
  EXPECT_FALSE(first->getState(sfActive));

  EXPECT_EQ(text(10, 3, 16), "\xC9\xCD[\xFE]\xCD");
  EXPECT_EQ(attrAt(10, 3), 0x1F);  // active frame
  EXPECT_EQ(attrAt(13, 3), 0x1A);  // close icon
  EXPECT_EQ(text(20, 3, 29), " Fenster ");
  EXPECT_EQ(text(33, 3, 34), "1");
  EXPECT_EQ(text(35, 3, 40), "[\x18]\xCD\xBB");
  EXPECT_EQ(text(10, 4, 12), "\xBA ");
  EXPECT_EQ(text(10, 10, 11), "\xC8");
  EXPECT_EQ(text(38, 10, 40), "\xC4\xD9");  // the resize corner
  EXPECT_EQ(attrAt(39, 10), 0x1A);

  // The shadow darkens what lies behind: two columns right from the second row, the row below.
  EXPECT_EQ(text(40, 3, 42), "\xB0\xB0");
  EXPECT_EQ(attrAt(40, 3), 0x71);
  for (const TPoint p : {TPoint{40, 4}, TPoint{41, 10}, TPoint{12, 11}, TPoint{41, 11}}) {
    EXPECT_EQ(attrAt(p.x, p.y), 0x08) << p.x << "," << p.y;
    EXPECT_EQ(text(p.x, p.y, p.x + 1), "\xB0");
  }
  EXPECT_EQ(attrAt(11, 11), 0x71);
  EXPECT_EQ(attrAt(42, 5), 0x71);

  // The passive window: single lines, no icons, passive colours.
  EXPECT_EQ(text(2, 15, 6), "\xDA\xC4\xC4\xC4");
  EXPECT_EQ(attrAt(2, 15), 0x17);
  EXPECT_EQ(text(23, 15, 24), "2");  // the number before where the zoom icon would be

  // Selecting it brings it to the front.
  first->select();
  EXPECT_TRUE(first->getState(sfActive));
  EXPECT_EQ(text(2, 15, 4), "\xC9\xCD");
  EXPECT_EQ(text(10, 3, 12), "\xDA\xC4");
  EXPECT_EQ(desktop().last(), first);
}

TEST_F(DesktopTest, TileAndCascadeArrangeTheTileableWindows) {
  std::vector<TWindow*> windows;
  for (int i = 0; i < 3; ++i) {
    windows.push_back(desktop().insert(std::make_unique<TWindow>(TRect(5, 5, 30, 12), "W", i + 1)));
    windows.back()->options |= ofTileable;
  }
  auto* fixed = desktop().insert(std::make_unique<TWindow>(TRect(1, 1, 20, 8), "Fest", wnNoNumber));
  desktop().tile(desktop().getExtent());
  // Two columns of the 80 x 23 desktop; the third window has the lower row to itself.
  EXPECT_EQ(windows[0]->getBounds(), TRect(0, 0, 40, 11));
  EXPECT_EQ(windows[1]->getBounds(), TRect(40, 0, 80, 11));
  EXPECT_EQ(windows[2]->getBounds(), TRect(0, 11, 80, 23));
  EXPECT_EQ(fixed->getBounds(), TRect(1, 1, 20, 8));
  desktop().cascade(desktop().getExtent());
  EXPECT_EQ(windows[1]->getBounds(), TRect(1, 1, 80, 23));
}

TEST_F(DesktopTest, GreyDialogColoursAndCentring) {
  auto dialog = std::make_unique<TDialog>(TRect(0, 0, 40, 10), "Dialog");
  dialog->options |= ofCentered;
  auto* d = desktop().insert(std::move(dialog));
  // Centred in the 80 x 23 desktop: (20, 6) of it, screen rows 7 to 16.
  EXPECT_EQ(d->origin, (TPoint{20, 6}));
  EXPECT_EQ(text(20, 7, 26), "\xC9\xCD[\xFE]\xCD");
  EXPECT_EQ(attrAt(20, 7), 0x7F);
  EXPECT_EQ(attrAt(23, 7), 0x7A);
  EXPECT_EQ(text(36, 7, 44), " Dialog ");
  EXPECT_EQ(attrAt(30, 10), 0x7F);  // the interior
  EXPECT_EQ(text(58, 16, 60), "\xCD\xBC");  // not resizable: no corner icon
  EXPECT_EQ(attrAt(60, 8), 0x08);
}

TEST_F(DesktopTest, OpenMenuBoxShowsItemsKeysAndDisabledCommands) {
  TView::disableCommand(cmTestOff);
  keys({kbAltT});
  app().script.push_back([&] {
    // Box below "Takt": frame from column 1, items from row 2.
    EXPECT_EQ(text(1, 1, 2), "\xDA");
    EXPECT_EQ(text(1, 2, 3), "\xB3 ");
    EXPECT_EQ(text(3, 2, 12), "Takt neu ");
    EXPECT_EQ(attrAt(3, 2), 0x20);  // the highlighted first item
    const int right = 1 + 14 + 2 + 5 + 4;  // box from column 1: name, gap, key text, frame and blanks
    EXPECT_EQ(text(right - 4, 2, right - 2), "F3");
    EXPECT_EQ(text(right - 7, 3, right - 2), "Alt-E");
    EXPECT_EQ(attrAt(3, 3), 0x70);
    EXPECT_EQ(attrAt(8, 3), 0x74);   // Takt ~e~ditieren
    EXPECT_EQ(attrAt(3, 4), 0x78);   // "Aus": its command is disabled
    EXPECT_EQ(attrAt(right, 3), 0x08);  // shadow
    dos::StuffKey(kbEsc);
  });
  app().script.push_back([&] { dos::StuffKey(kbEsc); });
  run();
  EXPECT_TRUE(app().commands.empty());
  EXPECT_EQ(text(1, 2, 2), "\xB0");  // the box is gone
  TView::enableCommand(cmTestOff);
}

TEST_F(DesktopTest, MessageBoxTitleTextButtonsAndResult) {
  std::string shown;
  app().script.push_back([&] {
    // 40 x 9, centred on the desktop: screen rows 8 to 16, columns 20 to 59.
    shown = text(20, 8, 60);
    EXPECT_EQ(text(23, 10, 33), "Zeile eins");
    EXPECT_EQ(attrAt(23, 10), 0x70);
    EXPECT_EQ(text(23, 11, 33), "Zeile zwei");
    EXPECT_NE(text(35, 14, 45).find("OK"), std::string::npos);
    dos::StuffKey(kbEnter);
  });
  EXPECT_EQ(messageBox("Zeile eins\nZeile zwei", mfInformation | mfOKButton), cmOK);
  EXPECT_EQ(shown.substr(0, 2), "\xC9\xCD");
  EXPECT_NE(shown.find(" Information "), std::string::npos);
  EXPECT_EQ(text(20, 8, 21), "\xB0");  // gone again
}

TEST_F(DesktopTest, AMessageBoxFromACommandHoldsTheLoopAndLeavesTheScreenAsItWas) {
  std::string during;
  long passesWhileOpen = -1;
  app().onCommand = [&](std::uint16_t command) {
    if (command != cmTestNew) return;
    const long before = app().passes;
    messageBox("Nicht erlaubt", mfInformation | mfOKButton);
    // Not one pass of the application's loop ran while the box was open, not even for the
    // focus notices of the box coming and going.
    passesWhileOpen = app().passes - before;
  };
  const std::string before = text(0, 10, 80);
  keys({kbF3});
  app().script.push_back([&] {
    during = text(0, 10, 80);
    dos::StuffKey(kbEnter);
  });
  app().script.push_back([&] { EXPECT_EQ(text(0, 10, 80), before); });
  run();
  EXPECT_NE(during.find("Nicht erlaubt"), std::string::npos) << during;
  EXPECT_EQ(passesWhileOpen, 0);
  EXPECT_EQ(text(0, 10, 80), before);
}

// A text longer than the box's four lines makes the box taller, then wider, up to the
// desktop (rows 1 to 23): every line of the text shows, the button stays below it.
struct LongTextCase {
  const char* name;
  std::string text;
  int width, height;  // of the box
};

class MessageBoxGrows : public DesktopTest, public ::testing::WithParamInterface<LongTextCase> {};

TEST_P(MessageBoxGrows, ToShowTheWholeText) {
  const LongTextCase& c = GetParam();
  std::vector<std::string> rows;
  app().script.push_back([&] {
    for (int y = 0; y < 25; ++y) rows.push_back(text(0, y, 80));
    dos::StuffKey(kbEnter);
  });
  EXPECT_EQ(messageBox(c.text, mfError | mfOKButton), cmOK);
  ASSERT_EQ(rows.size(), 25u);
  const int left = (80 - c.width) / 2, top = 1 + (23 - c.height) / 2;
  std::string dump;
  for (const std::string& row : rows) dump += row + "\n";
  SCOPED_TRACE(dump);
  EXPECT_EQ(rows[top].substr(left, 2), "\xC9\xCD");                       // top left corner
  EXPECT_EQ(rows[top + c.height - 1].substr(left, 1), "\xC8");              // bottom left corner
  EXPECT_EQ(rows[top + c.height - 1].substr(left + c.width - 1, 1), "\xBC");  // bottom right
  std::string inside;  // the text area's words in reading order
  for (int y = top + 2; y < top + c.height - 3; ++y) inside += rows[y].substr(left + 3, c.width - 5) + " ";
  std::string words, expected;
  for (char ch : inside) {
    if (ch != ' ' || (!words.empty() && words.back() != ' ')) words.push_back(ch);
  }
  for (char ch : c.text) {
    const char blank = ch == '\n' ? ' ' : ch;
    if (blank != ' ' || (!expected.empty() && expected.back() != ' ')) expected.push_back(blank);
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  EXPECT_EQ(words, expected);
  EXPECT_NE(rows[top + c.height - 3].find("OK"), std::string::npos);
}

std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Zeile " + std::to_string(i) + (i < count ? "\n" : "");
  return text;
}

std::string words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i > 0 ? " w" : "w") + std::to_string(100 + i);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxGrows,
    ::testing::Values(
        LongTextCase{"FourLinesKeepTheBox", numberedLines(4), 40, 9},
        LongTextCase{"BarNotFoundShowsTheDefaultsLine",
                     "Takt 099 nicht in dieser Taktdatei, (Falsche Taktdatei f\x81r den Song geladen ?) oder Fehler "
                     "beim Einlesen !\nDie Standardwerte wurden eingestellt !",
                     40, 11},
        LongTextCase{"TallerUpToTheDesktop", numberedLines(18), 40, 23},
        // 200 words of five cells: at most 18 lines fit, so 17 lines of 12 words, 59 cells wide
        LongTextCase{"ThenWider", words(200), 64, 22}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoxCase {
  const char* name;
  std::uint16_t options;
  std::string_view title;
  std::vector<std::uint16_t> keys;
  std::uint16_t result;
};

class MessageBoxKeys : public DesktopTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxKeys, ResultIsTheCommandOfTheButton) {
  const BoxCase& c = GetParam();
  std::string top;
  app().script.push_back([&] {
    top = text(20, 8, 60);
    for (auto k : c.keys) dos::StuffKey(k);
  });
  EXPECT_EQ(messageBox("Frage", c.options), c.result);
  EXPECT_NE(top.find(std::string(" ") + std::string(c.title) + " "), std::string::npos) << top;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxKeys,
    ::testing::Values(BoxCase{"EnterOnTheFirstButton", mfConfirmation | mfYesButton | mfNoButton, "Bestätigung"_cp437, {kbEnter}, cmYes},
                      BoxCase{"NeinByLetter", mfConfirmation | mfYesButton | mfNoButton, "Bestätigung"_cp437, {'n'}, cmNo},
                      BoxCase{"JaByAltKey", mfWarning | mfYesButton | mfNoButton, "Warnung", {kbAltJ}, cmYes},
                      BoxCase{"EscCancels", mfError | mfOKButton, "Fehler", {kbEsc}, cmCancel},
                      BoxCase{"TabThenEnter", mfInformation | mfOKCancel, "Information", {kbTab, kbEnter}, cmCancel},
                      BoxCase{"EnterOnOk", mfInformation | mfOKCancel, "Information", {kbEnter}, cmOK}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
