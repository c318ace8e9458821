#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "text/number_text.h"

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

// A file that reads its numbers back gets every digit of a value from
// 10,000,000 on (each such float is whole), and the value reads back as
// itself; below that the number text is the same.
TEST(NumberText, StoredFormReadsBackAsItself) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {9999999, " 9999999"},    {10000000, " 10000000"},   {10000001, " 10000001"},
      {-12345678, "-12345678"}, {123456789.0f, " 123456792"}, {16777217.0f, " 16777216"},
      {0.5f, " .5"},            {-3, "-3"},                {3.4028235e38f, " 340282346638528859811704183484516925440"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StoredNumberText(c.v), c.text) << c.v;
    EXPECT_EQ(TextToNumber(StoredNumberText(c.v)), c.v) << c.v;
  }
}

// Below .01 a number stays in plain decimal while its zeros after the point
// and its digits are 7 or fewer, so that it reads back as itself; further
// down the exponent form stays.
TEST(NumberText, SmallNumbersStayPlainWhileTheyHaveSevenPlaces) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {0.001f, " .001"},          {-0.001f, "-.001"},          {0.0001234f, " .0001234"},
      {0.0025f, " .0025"},        {0.009999999f, " 9.999999E-03"}, {0.00012345f, " 1.2345E-04"},
      {0.0000001f, " .0000001"}, {0.00000001f, " 1E-08"},     {0.000001f, " .000001"},     {0.01234567f, " .01234567"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(c.v), c.text) << c.v;
    // What is written plainly reads back as the same single value.
    const std::string text = NumberText(c.v);
    if (text.find('E') == std::string::npos) {
      EXPECT_EQ(TextToNumber(text), c.v) << text;
    }
  }
}

// Whole numbers below 10,000,000 take a short way to their digits; every
// stored count (a 16-bit field) and a table of other values must come out
// as the general rule writes them.
TEST(NumberText, ShortWayForWholeNumbersGivesTheGeneralText) {
  for (int v = -32768; v <= 32767; ++v) {
    ASSERT_EQ(NumberText(static_cast<float>(v)), GeneralNumberText(static_cast<float>(v))) << v;
  }
  for (int v = -10000000; v <= 10000000; v += 9973) {
    ASSERT_EQ(NumberText(static_cast<float>(v)), GeneralNumberText(static_cast<float>(v))) << v;
  }
  const float values[] = {9999999,   -9999999, 1e7f,     -1e7f,     10000001,        16777216,
                          930601,    0.0f,     -0.0f,    0.5f,      -0.5f,           9999998.5f,
                          1234.25f,  1e-3f,    3e38f,    -1e-30f,   std::nanf(""),   HUGE_VALF,
                          -HUGE_VALF};
  for (float v : values) {
    EXPECT_EQ(NumberText(v), GeneralNumberText(v)) << v;
    EXPECT_EQ(NumberTextSize(v), GeneralNumberText(v).size()) << v;
  }
  for (int v = -10000000; v <= 10000000; v += 997) {
    ASSERT_EQ(NumberTextSize(static_cast<float>(v)), GeneralNumberText(static_cast<float>(v)).size()) << v;
  }
}

TEST(NumberText, WrittenInPlaceWithBlanksInFront) {
  struct Case {
    float v;
    size_t width;
    const char* text;
  } cases[] = {
      {7, 5, "    7"},  {-42, 5, "  -42"}, {12345, 5, " 12345"},  // longer than the width: not cut
      {1.5f, 5, "  1.5"}, {12345678, 4, " 1.234568E+07"}, {3, 0, " 3"},
  };
  for (const Case& c : cases) {
    char text[kNumberTextRoom];
    EXPECT_EQ(std::string(text, WriteNumberText(c.v, text, c.width)), c.text) << c.v;
  }
  // Each width, up to wider than the room, by the short way and the
  // general form; in a row, nothing before the cell is touched.
  for (size_t width = 0; width <= 20; ++width) {
    for (float v : {0.0f, 7.0f, -42.0f, 32767.0f, -32768.0f, 9999999.0f, 1.5f, 12345678.0f}) {
      std::string rule = GeneralNumberText(v);
      if (rule.size() < width) rule.insert(0, width - rule.size(), ' ');
      char row[4 + 24] = "row:";
      char* end = WriteNumberText(v, row + 4, width);
      ASSERT_EQ(std::string(row, end), "row:" + rule) << v << " in " << width;
    }
  }
}

TEST(NumberText, TextToNumberReadsThePrefix) {
  EXPECT_EQ(TextToNumber("  1234,1240"), 1234);
  EXPECT_EQ(TextToNumber("-7x"), -7);
  EXPECT_EQ(TextToNumber("12:34"), 12);
  EXPECT_FLOAT_EQ(TextToNumber(" 1.5E3"), 1.5f);
  EXPECT_EQ(TextToNumber("abc"), 0);
  EXPECT_EQ(TextToNumber(""), 0);
  EXPECT_EQ(TextToNumber("  +"), 0);
  // The callers log's fields: times, dates, counts, call numbers; past
  // 16,777,216 a float holds only every other whole number.
  struct Case {
    const char* field;
    float value;
  } cases[] = {
      {"00", 0},          {" 06", 6},           {"930601", 930601},    {"12 ", 12},
      {"7.", 7},          {"12,5", 12},         {"+4", 4},             {" 0000000", 0},
      {"16777217", 16777216}, {"999999999", 1e9f}, {"1234567890", 1234567890.0f}, {"999999999.5", 1e9f},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToNumber(c.field), c.value) << c.field;
  // The short way for plain digit fields gives what the general reading
  // gives, up to the largest nine-digit numbers, which a float rounds.
  for (const char* field : {"1000", "  42", "123456789", "1.5", "", "12:34", "-3", " ", "0x1F", "1234567891234"}) {
    EXPECT_EQ(TextToNumber(field), GeneralTextToNumber(field)) << field;
  }
  for (uint32_t v = 0; v < 4000000000u; v += v / 7 + 1) {
    std::string field = std::to_string(v);
    if (field.size() > 9) break;
    ASSERT_EQ(TextToNumber(field), GeneralTextToNumber(field)) << field;
  }
}

TEST(NumberText, RoundingAndShares) {
  EXPECT_EQ(RoundHalfEven(24.5), 24);
  EXPECT_EQ(RoundHalfEven(25.5), 26);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
  EXPECT_EQ(RoundHalfEven(1e30), 9200000000000000000LL);
  EXPECT_EQ(SharePercent(53, 100), 53);
  EXPECT_EQ(SharePercent(2, 3), 66);
  EXPECT_EQ(SharePercent(1, 0), 0);
  EXPECT_EQ(DateDigits(50102), "050102");
  EXPECT_EQ(AddInt16(32767, 1), -32768);
}

}  // namespace
}  // namespace kalo
