/*
 * Checks the calendar functions against fixed dates and, day by day from 1900 through 2099,
 * against the std::chrono calendar. Weekdays run from Saturday 0 to Friday 6 throughout, and
 * DayLabel takes the same numbers. A two-digit year gets its century in one of two ways: DayOfWeek
 * and FirstWeekdayOfMonth are handed it, while FullYear works it out from the system year.
 */
#include "text/calendar.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kalo {
namespace {

TEST(Calendar, DaysInMonthFollowTheLeapYearRule) {
  // 1900 divides by 100 but not by 400, so its February has 28 days, while 2000 has 29. Months 0
  // and 13 give 0 days.
  struct Case {
    int month, year, days;
  } cases[] = {{1, 1993, 31}, {2, 1993, 28}, {2, 1996, 29}, {2, 2000, 29}, {2, 1900, 28},
               {4, 1993, 30}, {6, 1993, 30}, {12, 1993, 31}, {0, 1993, 0},  {13, 1993, 0}};
  for (const Case& c : cases) EXPECT_EQ(DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

TEST(Calendar, TwoDigitYearsTakeTheCenturyOfTheSystemYear) {
  EXPECT_EQ(CenturyOf(1999), 1900);
  EXPECT_EQ(CenturyOf(2000), 2000);
  // June 1, 1993 was a Tuesday (3); June 1, 2093 a Monday (2).
  EXPECT_EQ(DayOfWeek(93, 6, 1, 1900), 3);
  EXPECT_EQ(DayOfWeek(93, 6, 1, 2000), 2);
  // January and February count as months 13 and 14 of the year before:
  // January 1, 2000 was a Saturday (0), March 1, 1996 a Friday (6).
  EXPECT_EQ(DayOfWeek(0, 1, 1, 2000), 0);
  EXPECT_EQ(DayOfWeek(96, 3, 1, 1900), 6);
}

TEST(Calendar, DayOfWeekIsTheRealWeekdayOfEveryDate) {
  using namespace std::chrono;
  for (sys_days d = sys_days{year{1900} / January / 1}; d <= sys_days{year{2099} / December / 31}; d += days{1}) {
    const year_month_day ymd{d};
    // Sunday is 1 ... Friday 6, Saturday 0.
    const int expected = static_cast<int>((weekday{d}.c_encoding() + 1) % 7);
    // The year is passed in full beside the century 1900, so the century must not be added to a
    // year that already has one.
    const int got = DayOfWeek(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                              static_cast<unsigned>(ymd.day()), 1900);
    ASSERT_EQ(got, expected) << static_cast<int>(ymd.year()) << "-" << static_cast<unsigned>(ymd.month()) << "-"
                             << static_cast<unsigned>(ymd.day());
    // The days of each month, as the calendar counts them.
    if (ymd.day() == day{1}) {
      const year_month_day_last end{ymd.year() / ymd.month() / last};
      ASSERT_EQ(DaysInMonth(static_cast<int>(static_cast<unsigned>(ymd.month())), static_cast<int>(ymd.year())),
                static_cast<int>(static_cast<unsigned>(end.day())));
    }
  }
}

TEST(Calendar, TwoDigitYearsOfThePastTakeTheLatestCenturyUpToToday) {
  // With system year 2025, 25 may still be 2025, but 26 would lie ahead and becomes 1926.
  struct Case {
    int twoDigits, systemYear, year;
  } cases[] = {{93, 1994, 1993}, {93, 2025, 1993}, {99, 2000, 1999}, {0, 2000, 2000},
               {5, 2025, 2005}, {25, 2025, 2025}, {26, 2025, 1926}, {93, 1993, 1993}};
  for (const Case& c : cases) EXPECT_EQ(FullYear(c.twoDigits, c.systemYear), c.year) << c.twoDigits << " in " << c.systemYear;
}

TEST(Calendar, FirstWeekdayOfTheMonthOfADateNumber) {
  EXPECT_EQ(FirstWeekdayOfMonth(930614, 1900), 3);  // June 1, 1993: Tuesday
  EXPECT_EQ(FirstWeekdayOfMonth(960229, 1900), 5);  // February 1, 1996: Thursday
  // Written without its leading zero, since 050117 would be an octal literal.
  EXPECT_EQ(FirstWeekdayOfMonth(50117, 2000), 0);   // January 1, 2005 (050117): Saturday
  EXPECT_STREQ(DayLabel(0), "SAT ");
  EXPECT_STREQ(DayLabel(5), "THR ");
}

TEST(Calendar, MonthNamesArePaddedToNineCharacters) {
  EXPECT_EQ(MonthName(1), "January  ");
  EXPECT_EQ(MonthName(9), "September");
  // A month out of range gives nine blanks, so the width holds.
  EXPECT_EQ(MonthName(0), "         ");
  EXPECT_EQ(MonthName(13), "         ");
}

}  // namespace
}  // namespace kalo
