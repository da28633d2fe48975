// BLASTER settings in their usual syntax, with the DSP version each card type gives.

#include <gtest/gtest.h>

#include <string>

#include "pc/blaster_settings.h"

namespace {

// When card is false the test returns after comparing that flag, so the remaining fields of such a
// row are mere fillers.
struct SettingsCase {
  const char* text;
  bool card;
  std::uint16_t port;
  int irq, dma8, dma16, type;
  int major, minor;
  const char* ignored;  // what the parse names as ignored
};

class BlasterSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(BlasterSettingsTest, Parses) {
  const SettingsCase& c = GetParam();
  std::string ignored;
  const auto s = pc::BlasterSettings::parse(c.text, &ignored);
  // An ASSERT, since the lines below dereference s and may only run when the parse gave a card.
  ASSERT_EQ(s.has_value(), c.card);
  if (!c.card) return;
  EXPECT_EQ(ignored, c.ignored);
  EXPECT_EQ(s->port, c.port);
  EXPECT_EQ(s->irq, c.irq);
  EXPECT_EQ(s->dma8, c.dma8);
  EXPECT_EQ(s->dma16, c.dma16);
  EXPECT_EQ(s->type, c.type);
  EXPECT_EQ(s->dspMajor(), c.major);
  EXPECT_EQ(s->dspMinor(), c.minor);
}

// Default settings print every field, and lower-case input comes back in upper case.
TEST(BlasterSettingsText, IsTheUsualSyntax) {
  EXPECT_EQ(pc::BlasterSettings{}.text(), "A220 I5 D1 H5 T6");
  EXPECT_EQ(pc::BlasterSettings::parse("a260 i10 d0 h7 t4")->text(), "A260 I10 D0 H7 T4");
}

// A field that is left out keeps its default: "A240 I7 D3 T4" names no H, so dma16 stays 5, while
// T4 gives DSP 3.2. In the T9 row all four values are refused and named as ignored, so the type
// stays 6 and the DSP 4.5. P330 and M260 change no compared field and are not reported as ignored,
// whereas "garbage" is, in upper case.
INSTANTIATE_TEST_SUITE_P(
    Texts, BlasterSettingsTest,
    ::testing::Values(SettingsCase{"A220 I5 D1 H5 T6", true, 0x220, 5, 1, 5, 6, 4, 5, ""},
                      SettingsCase{"A240 I7 D3 T4", true, 0x240, 7, 3, 5, 4, 3, 2, ""},
                      SettingsCase{"a260 i10 d0 h7 p330 m260 t6", true, 0x260, 10, 0, 7, 6, 4, 5, ""},
                      SettingsCase{"A220 I5 D1 T1", true, 0x220, 5, 1, 5, 1, 1, 5, ""},
                      SettingsCase{"A220 I5 D1 T3", true, 0x220, 5, 1, 5, 3, 2, 1, ""},
                      SettingsCase{"T2", true, 0x220, 5, 1, 5, 2, 3, 2, ""},
                      SettingsCase{"AXYZ I4 D2 H4 T9", true, 0x220, 5, 1, 5, 6, 4, 5,  // bad values keep the defaults
                                   "AXYZ I4 D2 H4 T9"},
                      SettingsCase{"garbage A240 %%", true, 0x240, 5, 1, 5, 6, 4, 5, "GARBAGE %%"},
                      SettingsCase{"", true, 0x220, 5, 1, 5, 6, 4, 5, ""},
                      SettingsCase{"none", false, 0, 0, 0, 0, 0, 0, 0, ""},
                      SettingsCase{"NONE", false, 0, 0, 0, 0, 0, 0, 0, ""}));

}  // namespace
