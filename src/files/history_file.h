// KALOHIST.CSV, the board's history beside KALOSCOP.CFG: a line of column
// names, then one line per finished month, appended by the run that
// finishes the month (or written from the archived callers logs by
// kaloscope --rebuild-history). Plain ASCII, CR LF lines, values separated
// by commas; a value that holds a comma or a double quote is put in double
// quotes, its own quotes doubled. Every figure is the finished month's as
// its bulletins showed it. The columns keep their names and their order;
// a reader finds them by name, so that columns added later at the end do
// not disturb it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/month_state.h"
#include "model/user_record.h"
#include "platform/file_system.h"

namespace kalo {

constexpr const char* kHistoryFile = "KALOHIST.CSV";

// The speed classes the usage bulletin has a line for: Local, 300 ... 16800,
// 19200 and faster.
constexpr int kShownSpeedClasses = kFastSpeedClass + 1;

// The figures of one finished month.
struct MonthFigures {
  int year = 0;   // four digits
  int month = 0;  // 1 to 12
  int64_t calls = 0;    // the calls counted
  int64_t callers = 0;  // the callers of the month, each once (the rows of the callers bulletin)
  int64_t newUsers = 0;
  std::string hours = "0.0";  // the hours on line of all callers, cut to tenths: "123.4", ".5"
  int64_t downloads = 0;      // files downloaded
  int64_t uploads = 0;        // files uploaded, the sysop's included
  int64_t messages = 0;       // public and private messages and comments to the sysop
  int64_t doors = 0;          // doors entered
  int64_t mainBulletinsRead = 0;
  int64_t doorBulletinsRead = 0;
  int busiestHour = -1;        // 0 to 23; -1 for a month without calls
  std::string busiestWeekday;  // "SUN" ... "THR" ... "SAT" as the usage bulletin labels it; "" without calls
  int64_t speedCalls[kShownSpeedClasses] = {};
  std::string topCaller;  // the caller with the most calls; "" without callers
  int64_t topCallerCalls = 0;
  std::string topHoursCaller;  // the caller with the most hours on line; "" when nobody has any
  std::string topHoursCallerHours = "0.0";
};

// The figures of the month whose counters are `state` and whose callers
// are `users` (in any order), for `month` of the four-digit `year`; a
// two-digit year of the period's first date is taken in `century`, as the
// usage bulletin takes it. Of callers with equal calls (or hours) the top
// one is the one whose name comes first in the order of its characters, so
// that the same month counted again names the same caller.
MonthFigures FiguresOfMonth(const MonthlyState& state, const UserTable& users, int year, int month,
                            int century);

// The line of column names, and the line of a month (without CR LF).
std::string HistoryHeader();
std::string HistoryLine(const MonthFigures& figures);

// The month a line is for, from its first value ("1993-06"); false for a
// line that begins with no month (the line of column names).
bool MonthOfLine(std::string_view line, int& year, int& month);

// Every line of the file, the column names included; none when the file is
// missing.
std::vector<std::string> ReadHistoryLines(FileSystem& fs);

// The months of the lines, in the order of the lines; a line that begins
// with no month is passed over.
std::vector<MonthFigures> ParseHistory(const std::vector<std::string>& lines);
std::vector<MonthFigures> ReadHistory(FileSystem& fs);

// Appends the month's line, after the line of column names when the file
// is missing or empty (and after a line end when its last line has none).
void AppendMonthHistory(FileSystem& fs, const MonthFigures& figures);

// Writes the file whole: the lines, each with CR LF.
void WriteHistoryLines(FileSystem& fs, const std::vector<std::string>& lines);

// Hours as the file gives them ("123.4", ".5", "7") in tenths of an hour,
// and back; a text that is no number gives 0.
int64_t HoursTenths(std::string_view hours);
std::string TenthsText(int64_t tenths);

}  // namespace kalo
