/*
 * Turns dates into weekdays and gives the padded names, labels and month lengths around them. A
 * date number becomes six digits, whose year and month go to the weekday calculation. That yields
 * 0 to 6, the index the label table takes, and the table lookups answer an index out of range with
 * blanks or 0.
 */
#include "text/calendar.h"

#include <cmath>

#include "text/basic_text.h"
#include "text/number_text.h"

namespace kalo {

std::string MonthName(int month) {
  static const char* names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
  if (month < 1 || month > 12) return std::string(9, ' ');
  return PadRight(names[month - 1], 9);
}

int CenturyOf(int systemYear) { return systemYear > 1999 ? 2000 : 1900; }

namespace {

long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

// Zeller's congruence on whole numbers, so that every date gives its real
// weekday: floor(2.6 m - 0.2) is worked out as floor((26 m - 2) / 10).
int DayOfWeek(double year, double month, double day, int century) {
  long long yr = static_cast<long long>(std::floor(year));
  long long m = static_cast<long long>(std::floor(month)) - 2;
  long long d = static_cast<long long>(std::floor(day));
  if (yr < 100) yr += century;
  // January and February count as months 11 and 12 of the year before, so that a leap day ends its
  // year. 1 January 2000 becomes month 11 of 1999: 1 + 28 + 99 + 24 + 4 - 38 + 1 = 119, remainder
  // 0, Saturday.
  if (m < 1) {
    m += 12;
    yr -= 1;
  }
  long long c = FloorDiv(yr, 100);
  long long y = yr - 100 * c;
  long long w = d + FloorDiv(26 * m - 2, 10) + y + FloorDiv(y, 4) + FloorDiv(c, 4) - 2 * c + 1;
  long long r = w % 7;
  // The -2 * c term can make the sum negative, and % keeps the sign: 1 March 2000 sums to -31,
  // remainder -3, hence 4, Wednesday.
  if (r < 0) r += 7;
  return static_cast<int>(r);
}

int FirstWeekdayOfMonth(float dateNumber, int century) {
  const std::string digits = DateDigits(dateNumber);
  return DayOfWeek(TextToNumber(Mid(digits, 1, 2)), TextToNumber(Mid(digits, 3, 2)), 1, century);
}

const char* DayLabel(int weekday) {
  static const char* const labels[7] = {"SAT ", "SUN ", "MON ", "TUE ", "WED ", "THR ", "FRI "};
  return weekday >= 0 && weekday <= 6 ? labels[weekday] : "    ";
}

int FullYear(int twoDigitYear, int systemYear) {
  const int year = systemYear - systemYear % 100 + twoDigitYear % 100;
  return year > systemYear ? year - 100 : year;
}

int DaysInMonth(int month, int year) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month != 2) return days[month - 1];
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return leap ? 29 : 28;
}

}  // namespace kalo
