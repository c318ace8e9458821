// Hours on line: cut to tenths in single precision, and written from the
// tenths' digits where that gives the text of the general rule.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/hours_text.h"
#include "text/number_text.h"

namespace kalo {
namespace {

// The hours text by the rule alone: q = m / 60 and hours = t * 0.1 as
// single values, t = floor(q * 10); the general number text, ".0" appended
// when it has no point.
std::string HoursByTheRule(float minutes) {
  float q = static_cast<float>(static_cast<double>(minutes) / 60.0);
  double t = std::floor(static_cast<double>(q) * 10.0);
  std::string text = GeneralNumberText(static_cast<float>(t * static_cast<double>(0.1f)));
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

TEST(HoursText, CutToTenthsInSinglePrecision) {
  struct Case {
    float minutes;
    const char* text;
  } cases[] = {
      {0, " 0.0"},   {2, " 0.0"},   {7, " .1"},          {42, " .6"},          {45, " .7"},
      {54, " .8"},   {60, " 1.0"},  {84, " 1.3"},        {90, " 1.5"},         {599999, " 9999.9"},
      {600000, " 10000.0"},         {-30, "-.5"},        {6e8f, " 1E+07.0"},   {1e30f, " 1.666667E+28"},
  };
  for (const Case& c : cases) EXPECT_EQ(HoursText(c.minutes), c.text) << c.minutes;
}

// The digits are taken straight from the tenths below 10,000 hours; they
// must be the general rule's text for every whole minute through that
// bound and past it, for eighths of a minute, and for a spread of other
// single values.
TEST(HoursText, DigitsOfTheTenthsGiveTheGeneralText) {
  for (int m = 0; m <= 620000; ++m) {
    const float minutes = static_cast<float>(m);
    ASSERT_EQ(HoursText(minutes), HoursByTheRule(minutes)) << m;
  }
  for (int k = 1; k <= 80000; ++k) {
    const float minutes = static_cast<float>(k) / 8;
    ASSERT_EQ(HoursText(minutes), HoursByTheRule(minutes)) << minutes;
  }
  uint32_t bits = 12345;
  for (int i = 0; i < 100000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    // Positive values from about 1e-6 to 1e7 minutes.
    uint32_t pattern = 0x35800000u + bits % (0x4B189680u - 0x35800000u);
    float minutes;
    std::memcpy(&minutes, &pattern, sizeof minutes);
    ASSERT_EQ(HoursText(minutes), HoursByTheRule(minutes)) << minutes;
  }
}

TEST(HoursText, WrittenInPlaceWithBlanksInFront) {
  char text[kHoursTextRoom];
  EXPECT_EQ(std::string(text, WriteHoursText(90, text, 5)), "  1.5");
  EXPECT_EQ(std::string(text, WriteHoursText(0, text, 5)), "  0.0");
  EXPECT_EQ(std::string(text, WriteHoursText(600000, text, 5)), " 10000.0");
  // Each width, up to wider than the room, from the digits of the tenths
  // and by the general form; in a row, nothing before the cell is touched.
  for (size_t width = 0; width <= 20; ++width) {
    for (float minutes : {7.0f, 90.0f, 5999.0f, 599999.0f, 600000.0f, -30.0f, 1e30f}) {
      std::string rule = HoursByTheRule(minutes);
      if (rule.size() < width) rule.insert(0, width - rule.size(), ' ');
      char row[4 + 24] = "row:";
      char* end = WriteHoursText(minutes, row + 4, width);
      ASSERT_EQ(std::string(row, end), "row:" + rule) << minutes << " in " << width;
    }
  }
}

}  // namespace
}  // namespace kalo
