// The usage bulletin: the calls of the month by hour of the day, by
// connect speed and by day of the week, with the daily average.

#include <cmath>
#include <string>

#include "bulletins/common_lines.h"
#include "bulletins/statistics_bulletins.h"
#include "text/basic_text.h"
#include "text/calendar.h"
#include "text/number_text.h"

namespace kalo {

namespace {

// The label and arrow of each speed class.
const char* const kSpeedLabels[10] = {"Local-> ", "300---> ", "1200--> ", "2400--> ", "4800--> ",
                                      "9600--> ", "12000-> ", "14400-> ", "16800-> ", "19200+> "};

struct Section {
  int shares[24] = {};
  int scale = 1;
};

template <size_t N>
Section Shares(const float (&counts)[N], int first, int last, float total, int limit) {
  Section s;
  for (int i = first; i <= last; ++i) s.shares[i - first] = counts[i] > 0 ? SharePercent(counts[i], total) : 0;
  s.scale = FindScale(s.shares, last - first + 1, limit);
  return s;
}

// The bar, the share and the count: bar + " 12%" + " (34)".
std::string Figures(const std::string& barChar, int share, int scale, float count) {
  return Bar(barChar, share / scale) + NumberText(static_cast<float>(share)) + "% (" + TrimmedNumberText(count) + ")";
}

std::string HourHalf(BulletinWriter& w, const MonthlyState& st, const Section& hours, int h, bool padTo40) {
  std::string hh = std::to_string(h);
  if (h < 10) hh = "0" + hh;
  std::string text = " " + hh + ":00" + " " + Figures(w.BarChar(), hours.shares[h], hours.scale, st.HourlyCalls[h]);
  if (padTo40) text = PadRight(text, 40);
  return w.DrawColor() + text;
}

// A speed class with calls: its label and arrow and the figures padded to
// 33, so that the half is 41 characters wide after its colour, as wide as
// the blanks of a class without calls.
std::string SpeedHalf(BulletinWriter& w, const MonthlyState& st, const Section& speeds, int k) {
  const float count = st.BaudCalls[k];
  if (!(count > 0)) return std::string(41, ' ');
  const std::string color = w.DrawColor();
  return color + kSpeedLabels[k] + PadRight(Figures(w.BarChar(), speeds.shares[k], speeds.scale, count), 33);
}

}  // namespace

int AverageDays(const RunDate& today, const FinishedMonth* finished) {
  // The bulletins of the run that finds a new month describe the month it
  // finished: its calls are spread over all of its days, not over the new
  // month's first.
  if (finished && finished->month >= 1 && finished->month <= 12) {
    return DaysInMonth(finished->month, CenturyOf(today.year) + finished->year);
  }
  // A date without a day: no division by zero.
  return today.day < 1 ? 1 : today.day;
}

void WriteUsageBulletin(BulletinServices& services, const Settings& settings, MonthlyState& st,
                        const RunDate& today, int averageDays) {
  PassOptions options;
  options.bars = true;

  BulletinWriter(services, settings.bulletins[kTimeBull]).Write(options, [&](BulletinWriter& w) {
    const AnsiSequences& a = Ansi();
    const bool color = w.ColorPass();

    float hourTotal = 0, speedTotal = 0, weekdayTotal = 0;
    for (float c : st.HourlyCalls) hourTotal += c;
    for (float c : st.BaudCalls) speedTotal += c;
    for (int d = 1; d <= 7; ++d) weekdayTotal += st.WeekdayCalls[d];
    const Section hours = Shares(st.HourlyCalls, 0, 23, hourTotal, 24);
    const Section speeds = Shares(st.BaudCalls, 0, 10, speedTotal, 23);
    const Section weekdays = Shares(st.WeekdayCalls, 1, 7, weekdayTotal, 24);

    // The daily average of the month, kept in slot 0 for the state.
    const float average = static_cast<float>(std::floor(static_cast<double>(weekdayTotal) / averageDays));
    st.WeekdayCalls[kDailyAverageSlot] = average;
    const int averageShare = average > 0 ? SharePercent(average, weekdayTotal) : 0;

    // The weekday of the month's first day labels the day slots.
    const int first = FirstWeekdayOfMonth(st.PeriodStartDate, CenturyOf(today.year));

    // The title.
    std::string line = CenterTitle("Hourly Usage Statistics For " + settings.bbsName);
    if (color) line = a.clear + w.DrawColor() + a.whiteOnRed + line + a.reset;
    w.Line(line);

    // The hours, morning on the left, afternoon on the right.
    for (int h = 0; h < 12; ++h) {
      const std::string left = HourHalf(w, st, hours, h, true);
      w.Line(left + HourHalf(w, st, hours, h + 12, false));
    }

    // The header of the speed and day section.
    const std::string rule = "\xCD";
    std::string header = "Calls Per Baud ";
    for (int i = 0; i < 19; ++i) header += rule;
    header += " Calls Per Day ";
    for (int i = 0; i < 18; ++i) header += rule;
    line.clear();
    for (int i = 0; i < 6; ++i) line += rule;
    line += " " + header;
    for (int i = 0; i < 5; ++i) line += rule;
    w.Line(color ? a.whiteOnBlue + line + a.reset : line);

    // Speed classes 0 to 6 beside the day slots 1 to 7.
    for (int d = 1; d <= 7; ++d) {
      const std::string left = SpeedHalf(w, st, speeds, d - 1);
      int weekday = d - 1 + first;
      if (weekday > 6) weekday -= 7;
      const std::string right = w.DrawColor() + DayLabel(weekday) +
                                Figures(w.BarChar(), weekdays.shares[d - 1], weekdays.scale, st.WeekdayCalls[d]);
      w.Line(left + right);
    }

    // Speed class 7 beside the average, when a day was counted.
    if (weekdayTotal > 0) {
      const std::string left = SpeedHalf(w, st, speeds, 7);
      const std::string right = w.DrawColor() + "AVG " + Figures(w.BarChar(), averageShare, weekdays.scale, average);
      w.Line(left + right);
    }

    // Speed class 8 alone, and 19200 and faster below it when it has calls.
    w.Line(SpeedHalf(w, st, speeds, 8));
    if (st.BaudCalls[kFastSpeedClass] > 0) w.Line(SpeedHalf(w, st, speeds, kFastSpeedClass));
  });
}

}  // namespace kalo
