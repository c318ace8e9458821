/*
 * Takes today's month, day and year out of run.today by position: "03-09-1995" gives 3, 9 and
 * 1995.
 */
#include "driver/run.h"

#include "platform/basic_text.h"
#include "platform/number_text.h"

namespace kalo {

int TodayDay(const Run& run) { return static_cast<int>(TextToNumber(Mid(run.today, 4, 2))); }
int TodayMonth(const Run& run) { return static_cast<int>(TextToNumber(Left(run.today, 2))); }
int TodayYear(const Run& run) { return static_cast<int>(TextToNumber(Right(run.today, 4))); }

}  // namespace kalo
