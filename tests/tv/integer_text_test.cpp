/*
 * Converts decimal and $-prefixed hexadecimal texts to 16 and 32 bit integers and checks both the
 * success flag and the number stored. The 16 bit conversion runs over a table, the 32 bit one over
 * a few texts at the limits of its range.
 */
#include "tv/integer_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cstdint>
#include <string_view>

namespace {

struct Int16Case {
  std::string_view text;
  bool valid;
  std::int16_t value;
};

// Test names show the text (gtest prints parameters with PrintTo).
void PrintTo(const Int16Case& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class StrToInt16Test : public ::testing::TestWithParam<Int16Case> {};

TEST_P(StrToInt16Test, ConvertsOrRefuses) {
  const Int16Case& c = GetParam();
  // A start value that no case expects shows that a refused text leaves the variable untouched;
  // the 0 in the refused cases is not compared.
  std::int16_t value = 1234;
  EXPECT_EQ(StrToInt16(c.text, value), c.valid) << "text '" << c.text << "'";
  EXPECT_EQ(value, c.valid ? c.value : 1234) << "text '" << c.text << "'";
}

// Hexadecimal texts fill the bit pattern, so $FFFF is -1 although decimal 32768 is already too
// large. Leading blanks pass, trailing ones do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToInt16Test,
    ::testing::Values(Int16Case{"0", true, 0}, Int16Case{"42", true, 42}, Int16Case{"+5", true, 5},
                      Int16Case{"-17", true, -17}, Int16Case{"   8", true, 8}, Int16Case{"007", true, 7},
                      Int16Case{"$1F", true, 31}, Int16Case{"$ff", true, 255}, Int16Case{"$FFFF", true, -1},
                      Int16Case{"-$10", true, -16}, Int16Case{"32767", true, 32767},
                      Int16Case{"-32768", true, -32768}, Int16Case{"32768", false, 0},
                      Int16Case{"-32769", false, 0}, Int16Case{"$10000", false, 0}, Int16Case{"", false, 0},
                      Int16Case{"   ", false, 0}, Int16Case{"8 ", false, 0}, Int16Case{"+", false, 0},
                      Int16Case{"-", false, 0}, Int16Case{"$", false, 0}, Int16Case{"1a", false, 0},
                      Int16Case{"+-1", false, 0}, Int16Case{"1.0", false, 0}, Int16Case{"$G", false, 0},
                      Int16Case{"99999999999999999999", false, 0}));

TEST(StrToLong, CoversThe32BitRange) {
  std::int32_t value = 0;
  EXPECT_TRUE(StrToLong("-2147483648", value));
  EXPECT_EQ(value, INT32_MIN);
  EXPECT_TRUE(StrToLong("100000", value));
  EXPECT_EQ(value, 100000);
  EXPECT_TRUE(StrToLong("$FFFFFFFF", value));
  EXPECT_EQ(value, -1);
  EXPECT_FALSE(StrToLong("2147483648", value));
  EXPECT_FALSE(StrToLong(" 12 ", value));
}

}  // namespace
