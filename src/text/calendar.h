// Month names and weekdays as the bulletins and the month end give them.
#pragma once

#include <string>

namespace kalo {

// The English name of month 1 to 12, blank padded to 9 characters; 9
// blanks for any other number.
std::string MonthName(int month);

// The century that a two-digit year belongs to: 2000 when the system year
// is above 1999, else 1900.
int CenturyOf(int systemYear);

// The weekday of a date (0 Saturday, 1 Sunday ... 6 Friday); a year below
// 100 is taken in `century`.
int DayOfWeek(double year, double month, double day, int century);

// The weekday of the first day of the month of a date number YYMMDD, its
// year and month read from its six digits by position; a two-digit year is
// taken in `century`.
int FirstWeekdayOfMonth(float dateNumber, int century);

// The weekday's label in the usage bulletin, 4 characters: "SUN " ...
// "THR " ... "SAT " (0 Saturday, 1 Sunday ... 6 Friday).
const char* DayLabel(int weekday);

// The four-digit year of a two-digit one: the latest year with those last
// two digits that is not after `systemYear` (93 in 2025 gives 1993, 05
// gives 2005).
int FullYear(int twoDigitYear, int systemYear);

// The number of days of month 1 to 12 of a four-digit year (February 29
// in leap years); 0 for any other month.
int DaysInMonth(int month, int year);

}  // namespace kalo
