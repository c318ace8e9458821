/*
 * Pins down how numbers become text and text becomes numbers, and the rounding, percentage, date
 * and 16-bit helpers beside them, mostly at their edge cases.
 */
#include <gtest/gtest.h>

#include "platform/number_text.h"

namespace kalo {
namespace {

TEST(NumberText, FormsOfTheProgram) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {0, " 0"},          {12, " 12"},          {-3, "-3"},           {0.5f, " .5"},
      {1.5f, " 1.5"},     {930801, " 930801"},  {9999999, " 9999999"}, {12345678, " 1.234568E+07"},
      {10000000, " 1E+07"}, {0.6f, " .6"},      {-0.25f, "-.25"},     {0.05f, " .05"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.v), c.text) << c.v;
  EXPECT_EQ(TrimmedNumberText(0.5f), ".5");
}

TEST(NumberText, TextToNumberReadsThePrefix) {
  EXPECT_EQ(TextToNumber("  1234,1240"), 1234);
  EXPECT_EQ(TextToNumber("-7x"), -7);
  EXPECT_EQ(TextToNumber("12:34"), 12);
  // Reading stops at the E, so an exponent is not applied.
  EXPECT_FLOAT_EQ(TextToNumber(" 1.5E3"), 1.5f);
  EXPECT_EQ(TextToNumber("abc"), 0);
  EXPECT_EQ(TextToNumber(""), 0);
  EXPECT_EQ(TextToNumber("  +"), 0);
}

TEST(NumberText, RoundingAndShares) {
  EXPECT_EQ(RoundHalfEven(24.5), 24);
  EXPECT_EQ(RoundHalfEven(25.5), 26);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
  // Values too large for the 64-bit result end at a fixed limit.
  EXPECT_EQ(RoundHalfEven(1e30), 9200000000000000000LL);
  EXPECT_EQ(SharePercent(53, 100), 53);
  // The share is cut, not rounded: 66.67 gives 66. A whole of zero gives 0.
  EXPECT_EQ(SharePercent(2, 3), 66);
  EXPECT_EQ(SharePercent(1, 0), 0);
  EXPECT_EQ(DateDigits(50102), "050102");
  // The sum wraps round at 16 bits.
  EXPECT_EQ(AddInt16(32767, 1), -32768);
}

}  // namespace
}  // namespace kalo
