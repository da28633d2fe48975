// The validator of number fields that may stay empty: blank texts pass besides the range.

#include <gtest/gtest.h>

#include "tv/toptional_range_validator.h"

namespace {

struct OptionalRangeCase {
  std::int32_t min, max;
  const char* text;
  bool valid;
};

TEST(OptionalRangeValidatorTest, BlankOrInRangePassesAnythingElseIsRefused) {
  // Blanks are accepted when the text holds nothing else: three blanks pass, but "5 " and " 5" are
  // refused although 5 lies within 1 to 8.
  const OptionalRangeCase cases[] = {
      {1, 8, "", true},    {1, 8, "   ", true}, {2, 32, "   ", true}, {1, 8, "9", false},
      {1, 8, "0", false},  {1, 8, "+5", true},  {0, 32, "0", true},    {0, 32, "32", true},
      {0, 32, "33", false}, {1, 8, "5 ", false}, {1, 8, " 5", false},   {1, 8, "x", false},
  };
  for (const OptionalRangeCase& c : cases) {
    TOptionalRangeValidator validator(c.min, c.max);
    EXPECT_EQ(validator.isValid(c.text), c.valid) << c.min << ".." << c.max << " '" << c.text << "'";
  }
}

TEST(OptionalRangeValidatorTest, RefusalNamesTheBoundsAndKeysAreFilteredAsForARange) {
  TOptionalRangeValidator validator(1, 8);
  EXPECT_EQ(validator.errorText(), "Wert liegt nicht zwischen  1 und 8");
  std::string minus = "-";
  std::string plus = "+5";
  // With a lower bound of 1 no negative number can be in range, so the minus is refused while
  // typing; a plus sign still passes.
  EXPECT_FALSE(validator.isValidInput(minus, false));
  EXPECT_TRUE(validator.isValidInput(plus, false));
}

}  // namespace
