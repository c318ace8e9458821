// The usage bulletin: the calls of the month by hour of the day, by
// connect speed and by day of the week, with the daily average.

#include <cmath>
#include <string>

#include "bulletins/common_lines.h"
#include "bulletins/statistics_bulletins.h"
#include "bulletins/writer.h"
#include "driver/run.h"
#include "platform/basic_text.h"
#include "platform/number_text.h"

namespace kalo {

namespace {

const char* const kSpeedLabels[9] = {"Local", "300--", "1200-", "2400-", "4800-",
                                     "9600-", "12000", "14400", "16800"};
// By weekday number: 0 Saturday, 1 Sunday ... 6 Friday.
const char* const kDayLabels[7] = {"SAT ", "SUN ", "MON ", "TUE ", "WED ", "THR ", "FRI "};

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
std::string Figures(const std::string& barChar, int share, int scale, float count, const char* between) {
  return Bar(barChar, share / scale) + NumberText(static_cast<float>(share)) + between + TrimmedNumberText(count) + ")";
}

std::string HourHalf(Run& run, const Section& hours, int h, bool padTo40) {
  std::string hh = std::to_string(h);
  if (h < 10) hh = "0" + hh;
  std::string text = " " + hh + ":00" + " " +
                     Figures(run.writer.BarChar, hours.shares[h], hours.scale, run.state.HourlyCalls[h], "% (");
  if (padTo40) text = PadRight(text, 40);
  return RandomColor(run) + text;
}

// A speed class with calls: its label, "-> " and the figures padded to 33,
// so that the half is 41 characters wide after its colour, as wide as the
// blanks of a class without calls.
std::string SpeedHalf(Run& run, const Section& speeds, int k) {
  float count = run.state.BaudCalls[k];
  if (!(count > 0)) return std::string(41, ' ');
  std::string color = RandomColor(run);
  return color + kSpeedLabels[k] + "-> " +
         PadRight(Figures(run.writer.BarChar, speeds.shares[k], speeds.scale, count, "% ("), 33);
}

}  // namespace

void WriteUsageBulletin(Run& run) {
  MonthlyState& st = run.state;
  PassFrame frame;
  frame.bulletin = kTimeBull;
  frame.bars = true;

  WriteBulletinPair(run, frame, [&] {
    BulletinWriter& w = run.writer;
    const AnsiSequences& a = Ansi(run);
    const bool color = w.ColorPass == 1;

    float hourTotal = 0, speedTotal = 0, weekdayTotal = 0;
    for (float c : st.HourlyCalls) hourTotal += c;
    for (float c : st.BaudCalls) speedTotal += c;
    for (int d = 1; d <= 7; ++d) weekdayTotal += st.WeekdayCalls[d];
    const Section hours = Shares(st.HourlyCalls, 0, 23, hourTotal, 24);
    const Section speeds = Shares(st.BaudCalls, 0, 10, speedTotal, 23);
    const Section weekdays = Shares(st.WeekdayCalls, 1, 7, weekdayTotal, 24);

    // The daily average so far this month, kept in slot 0 for the state.
    int today = TodayDay(run);
    if (today < 1) today = 1;  // a date without a day: no division by zero
    const float average = static_cast<float>(std::floor(static_cast<double>(weekdayTotal) / today));
    st.WeekdayCalls[0] = average;
    const int averageShare = average > 0 ? SharePercent(average, weekdayTotal) : 0;

    // The weekday of the month's first day labels the day slots.
    const std::string digits = DateDigits(st.PeriodStartDate);
    const int first = DayOfWeek(run, TextToNumber(Mid(digits, 1, 2)), TextToNumber(Mid(digits, 3, 2)), 1);

    // 1. Title.
    w.BulletinLine = CenterTitle("Hourly Usage Statistics For " + run.settings.BBSNAME);
    if (color) w.BulletinLine = a.AnsiClear + RandomColor(run) + a.AnsiWhiteOnRed + w.BulletinLine + a.AnsiReset;
    WriteBulletinLine(run);

    // 2. to 13. The hours, morning on the left, afternoon on the right.
    for (int h = 0; h < 12; ++h) {
      std::string left = HourHalf(run, hours, h, true);
      w.BulletinLine = left + HourHalf(run, hours, h + 12, false);
      WriteBulletinLine(run);
    }

    // 14. Section header.
    const std::string rule = "\xCD";
    std::string header = "Calls Per Baud ";
    for (int i = 0; i < 19; ++i) header += rule;
    header += " Calls Per Day ";
    for (int i = 0; i < 18; ++i) header += rule;
    std::string line;
    for (int i = 0; i < 6; ++i) line += rule;
    line += " " + header;
    for (int i = 0; i < 5; ++i) line += rule;
    w.BulletinLine = color ? a.AnsiWhiteOnBlue + line + a.AnsiReset : line;
    WriteBulletinLine(run);

    // 15. to 21. Speed classes 0 to 6 beside the day slots 1 to 7.
    for (int d = 1; d <= 7; ++d) {
      std::string left = SpeedHalf(run, speeds, d - 1);
      int weekday = d - 1 + first;
      if (weekday > 6) weekday -= 7;
      std::string right = RandomColor(run) + kDayLabels[weekday] +
                          Figures(w.BarChar, weekdays.shares[d - 1], weekdays.scale, st.WeekdayCalls[d], "% (");
      w.BulletinLine = left + right;
      WriteBulletinLine(run);
    }

    // 22. Speed class 7 beside the average, when a day was counted.
    if (weekdayTotal > 0) {
      std::string left = SpeedHalf(run, speeds, 7);
      std::string right = RandomColor(run) + "AVG " + Figures(w.BarChar, averageShare, weekdays.scale, average, "% (");
      w.BulletinLine = left + right;
      WriteBulletinLine(run);
    }

    // 23. Speed class 8 alone.
    w.BulletinLine = SpeedHalf(run, speeds, 8);
    WriteBulletinLine(run);
  });
}

}  // namespace kalo
