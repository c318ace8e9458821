/*
 * Builds the monthly history table: one row per finished month with a bar for its calls, then a
 * total and an average row. The caller first asks whether the bulletin is wanted, then passes in
 * the history already read. Sorting, cutting and summing happen once, before the writer starts, so
 * the drawing lambda only reads settled figures and shows the same numbers in whichever pass it
 * runs.
 */
#include "bulletins/history_bulletin.h"

#include <algorithm>
#include <string>

#include "bulletins/common_lines.h"
#include "text/basic_text.h"
#include "text/calendar.h"

namespace kalo {

namespace {

constexpr size_t kMonthsShown = 12;
constexpr int64_t kLongestBar = 30;

// The widths of the columns: the month, the calls, the bar, then new
// users, hours, downloads and uploads; 79 characters in all.
constexpr size_t kMonthWidth = 10;
constexpr size_t kCallsWidth = 7;
// The longest bar with one blank on each side, 32 characters, which brings the columns to 10 + 7 +
// 32 + 9 + 9 + 6 + 6 = 79.
constexpr size_t kBarWidth = kLongestBar + 2;
constexpr size_t kNewUsersWidth = 9;
constexpr size_t kHoursWidth = 9;
constexpr size_t kCountWidth = 6;

// Text already as wide as the column comes back whole, so an oversized figure pushes the row past
// 79 characters instead of losing digits.
std::string AlignRight(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// A row of the table: the first column's text and the figures after the
// bar (the calls, then new users, hours, downloads and uploads).
std::string Row(const std::string& label, const std::string& calls, const std::string& bar,
                const std::string& newUsers, const std::string& hours, const std::string& downloads,
                const std::string& uploads) {
  return PadRight(label, kMonthWidth) + AlignRight(calls, kCallsWidth) + PadRight(" " + bar, kBarWidth) +
         AlignRight(newUsers, kNewUsersWidth) + AlignRight(hours, kHoursWidth) + AlignRight(downloads, kCountWidth) +
         AlignRight(uploads, kCountWidth);
}

std::string MonthLabel(const MonthFigures& f) {
  return " " + TrimBlanks(Left(MonthName(f.month), 3)) + " " + std::to_string(f.year);
}

}  // namespace

// NONE anywhere in the bulletin's plain name turns it off, not just a name equal to it.
bool HistoryBulletinWanted(const Settings& settings) {
  return Instr(settings.bulletins[kHistoryBull].plain, "NONE") == 0;
}

void WriteHistoryBulletin(BulletinServices& services, const Settings& settings,
                          const std::vector<MonthFigures>& history) {
  // The latest months, newest first: the file is in date order, but a line
  // put there by hand may not be.
  std::vector<MonthFigures> months = history;
  // Being stable, the sort leaves two lines for the same month in the order given; both are shown
  // and both count in the totals.
  std::stable_sort(months.begin(), months.end(), [](const MonthFigures& a, const MonthFigures& b) {
    return a.year != b.year ? a.year > b.year : a.month > b.month;
  });
  if (months.size() > kMonthsShown) months.resize(kMonthsShown);

  // Totals and the bar scale cover the months kept above, not the whole history. Hours are added
  // as whole tenths, so the sum gathers no rounding error.
  int64_t largest = 0;
  int64_t calls = 0, newUsers = 0, tenths = 0, downloads = 0, uploads = 0;
  for (const MonthFigures& f : months) {
    largest = std::max(largest, f.calls);
    calls += f.calls;
    newUsers += f.newUsers;
    tenths += HoursTenths(f.hours);
    downloads += f.downloads;
    uploads += f.uploads;
  }

  PassOptions options;
  options.bars = true;
  BulletinWriter(services, settings.bulletins[kHistoryBull]).Write(options, [&](BulletinWriter& w) {
    const AnsiSequences& a = Ansi();
    const bool color = w.ColorPass();

    std::string line = CenterTitle("Monthly History For " + settings.bbsName);
    w.Line(color ? a.clear + a.whiteOnRed + line + a.reset : line);

    line = PadRight(Row(" Month", "Calls", "", "New Users", "Hours", "Dnlds", "Uplds"), 79);
    w.Line(color ? a.whiteOnBlue + line + a.reset : line);

    // Returning here also keeps the averages below from dividing by zero.
    if (months.empty()) {
      line = w.DrawColor();
      w.Line(line + CenterTitle("No month has been finished yet."));
      return;
    }
    for (const MonthFigures& f : months) {
      // Multiplying before dividing keeps the fraction: with 400 calls the largest, 100 calls give
      // 3000 / 400 = 7 characters. When no month has calls, the bars are empty.
      const int64_t length = largest > 0 ? f.calls * kLongestBar / largest : 0;
      const std::string bar = Bar(w.BarChar(), static_cast<int>(length));
      line = w.DrawColor();
      w.Line(line + Row(MonthLabel(f), std::to_string(f.calls), bar, std::to_string(f.newUsers), f.hours,
                        std::to_string(f.downloads), std::to_string(f.uploads)));
    }
    line = w.DrawColor();
    w.Line(line + RuleLine(static_cast<char>(205)));

    const auto n = static_cast<int64_t>(months.size());
    line = w.DrawColor();
    w.Line(line + Row(" Total", std::to_string(calls), "", std::to_string(newUsers), TenthsText(tenths),
                      std::to_string(downloads), std::to_string(uploads)));
    line = w.DrawColor();
    // Whole-number division drops the remainder: 125 tenths over 2 months average 62 tenths.
    w.Line(line + Row(" Average", std::to_string(calls / n), "", std::to_string(newUsers / n),
                      TenthsText(tenths / n), std::to_string(downloads / n), std::to_string(uploads / n)));
  });
}

}  // namespace kalo
