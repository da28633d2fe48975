/*
 * Checks the validators at two moments: isValid judges a finished text, isValidInput a text still
 * being typed. The range validator is tried with both and with its error text, the character
 * filter with both, and the base class as the one that refuses nothing.
 */
#include "tv/trangevalidator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/cp437.h"

namespace {

struct RangeCase {
  std::int32_t min;
  std::int32_t max;
  std::string_view text;
  bool valid;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.min << ".." << c.max << " '" << c.text << "'"; }

class TRangeValidatorTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(TRangeValidatorTest, JudgesTheFinishedText) {
  const RangeCase& c = GetParam();
  TRangeValidator v(c.min, c.max);
  EXPECT_EQ(v.isValid(c.text), c.valid) << c.min << ".." << c.max << " '" << c.text << "'";
}

// Both bounds belong to the range: 0..32 takes "0" and "32" but not "33". An empty text fails, and
// so does "-0" for 0..99, although its value would fit, because a minimum of 0 rules out the minus
// sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, TRangeValidatorTest,
    ::testing::Values(RangeCase{1, 8, "5", true}, RangeCase{1, 8, "+5", true}, RangeCase{1, 8, "9", false},
                      RangeCase{1, 8, "0", false}, RangeCase{1, 8, "", false}, RangeCase{1, 8, " 5", false},
                      RangeCase{0, 32, "0", true}, RangeCase{0, 32, "32", true}, RangeCase{0, 32, "33", false},
                      RangeCase{0, 99, "-0", false}, RangeCase{0, 220, "$10", false},
                      RangeCase{-10, 10, "-10", true}, RangeCase{-10, 10, "-11", false},
                      RangeCase{0, 127, "127", true}, RangeCase{0, 127, "1x", false}));

TEST(TRangeValidator, FiltersKeysToDigitsAndPlusForANonNegativeMinimum) {
  TRangeValidator positive(0, 99);
  std::string text;
  for (char c : std::string("0123456789+")) {
    text = std::string(1, c);
    EXPECT_TRUE(positive.isValidInput(text, false)) << c;
  }
  // "1." shows that a good first character does not excuse a bad one after it.
  for (std::string typed : {"-", "a", " ", "1.", "$"}) EXPECT_FALSE(positive.isValidInput(typed, false)) << typed;

  // A negative minimum is what lets the minus sign in.
  TRangeValidator signedRange(-5, 5);
  text = "-3";
  EXPECT_TRUE(signedRange.isValidInput(text, false));
}

TEST(TRangeValidator, ErrorTextNamesBothBoundsWithTwoBlanks) {
  EXPECT_EQ(TRangeValidator(1, 8).errorText(), "Wert liegt nicht zwischen  1 und 8");
  EXPECT_EQ(TRangeValidator(-3, 20).errorText(), "Wert liegt nicht zwischen  -3 und 20");
}

TEST(TFilterValidator, AdmitsOnlyItsCharacters) {
  TFilterValidator v("ab\x84");  // 0x84 is a CP437 a umlaut
  // The literal is split because a hex escape takes in every hex digit that follows; joined, the
  // "a" would become part of the escape.
  EXPECT_TRUE(v.isValid("ab\x84" "a"));
  EXPECT_FALSE(v.isValid("abc"));
  std::string typed = "ba";
  EXPECT_TRUE(v.isValidInput(typed, false));
  typed = "b ";
  EXPECT_FALSE(v.isValidInput(typed, false));
}

TEST(TValidator, TheBaseAdmitsEverything) {
  TValidator v;
  std::string text = "anything";
  EXPECT_TRUE(v.isValidInput(text, false));
  EXPECT_TRUE(v.valid(text));
  EXPECT_EQ(v.status, vsOk);
}

}  // namespace
