// The usage bulletin on a small month that began on a Tuesday: hours,
// speeds, weekdays and the daily average.

#include <gtest/gtest.h>

#include "bulletin_rig.h"
#include "bulletins/statistics_bulletins.h"
#include "model/run_date.h"

namespace kalo {
namespace {

using namespace bulletin_testing;

std::string B(int n) { return Repeat(' ', n); }
std::string Stars(int n) { return Repeat('*', n); }

// The colour form of a plain text: blocks for the bar stars.
std::string Blocks(std::string text) {
  for (char& c : text)
    if (c == '*') c = kBlock;
  return text;
}

// The bulletin as the run writes it on `today`: the daily average over
// today's day of the month.
void Write(BulletinRig& b, MonthlyState& state, const std::string& today) {
  const RunDate date = ReadRunDate(today);
  WriteUsageBulletin(b.services, b.settings, state, date, AverageDays(date, nullptr));
}

// June 1993 began on a Tuesday; the run is on the 8th.
struct UsageBulletin : ::testing::Test {
  UsageBulletin() {
    b.Name(kTimeBull, "TIME");
    s.PeriodStartDate = 930601;
    s.HourlyCalls[5] = 3, s.HourlyCalls[17] = 1, s.HourlyCalls[23] = 1;  // 60%, 20%, 20%: scale 3
    // Slot 10 has no line but counts: 10%, 20%, 20% and 50%: scale 3.
    s.BaudCalls[0] = 1, s.BaudCalls[3] = 2, s.BaudCalls[5] = 2, s.BaudCalls[10] = 5;
    s.WeekdayCalls[1] = 12, s.WeekdayCalls[3] = 6, s.WeekdayCalls[7] = 2;  // 60%, 30%, 10%: scale 3
    s.WeekdayCalls[kDailyAverageSlot] = 99;  // last run's average: not a day's calls
  }
  BulletinRig b;
  MonthlyState s;
};

// Left halves padded to 40.
std::string Hour(const std::string& half, bool pad) { return pad ? half + B(40 - static_cast<int>(half.size())) : half; }

const std::string kTitle = B(23) + "Hourly Usage Statistics For THE PIT" + B(21);
const std::string kSection =
    Repeat('\xCD', 6) + " Calls Per Baud " + Repeat('\xCD', 19) + " Calls Per Day " + Repeat('\xCD', 23);

std::vector<std::pair<std::string, std::string>> HourRows() {
  std::vector<std::pair<std::string, std::string>> rows;
  const char* hh[24] = {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11",
                        "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23"};
  for (int h = 0; h < 12; ++h) {
    std::string left = " " + std::string(hh[h]) + ":00  0% (0)";
    std::string right = " " + std::string(hh[h + 12]) + ":00  0% (0)";
    if (h == 5) left = " 05:00 " + Stars(20) + " 60% (3)", right = " 17:00 " + Stars(6) + " 20% (1)";
    if (h == 11) right = " 23:00 " + Stars(6) + " 20% (1)";
    rows.push_back({Hour(left, true), right});
  }
  return rows;
}

// Speed halves (41 wide; "" for a class without calls) and weekday halves.
const std::vector<std::pair<std::string, std::string>> kLower = {
    {"Local-> *** 10% (1)" + B(22), "TUE " + Stars(20) + " 60% (12)"},
    {"", "WED  0% (0)"},
    {"", "THR " + Stars(10) + " 30% (6)"},
    {"2400--> ****** 20% (2)" + B(19), "FRI  0% (0)"},
    {"", "SAT  0% (0)"},
    {"9600--> ****** 20% (2)" + B(19), "SUN  0% (0)"},
    {"", "MON *** 10% (2)"},
    {"", "AVG *** 10% (2)"},  // 20 calls by the 8th: 2 a day
    {"", ""},
};

TEST_F(UsageBulletin, PlainFileWhole) {
  Write(b, s, "06-08-1993");
  std::vector<std::string> expected = {kTitle};
  for (const auto& [l, r] : HourRows()) expected.push_back(l + r);
  expected.push_back(kSection);
  for (const auto& [speed, day] : kLower) expected.push_back((speed.empty() ? B(41) : speed) + day);
  EXPECT_EQ(Lines(b.File("TIME.BBS")), expected);
  EXPECT_EQ(kSection.size(), 79u);
  EXPECT_EQ(s.WeekdayCalls[kDailyAverageSlot], 2);
  EXPECT_EQ(b.log.lines, (std::vector<std::string>{"Updating the Mono Bulletin TIME.BBS", "", "Updating the Color Bulletin TIME.CLR"}));
}

TEST_F(UsageBulletin, ColorFileSequencesInPlace) {
  Write(b, s, "06-08-1993");
  std::vector<std::string> expected = {kClear + kAny + kOnRed + kTitle + kReset + kReset};
  for (const auto& [l, r] : HourRows()) expected.push_back(kAny + Blocks(l) + kAny + Blocks(r) + kReset);
  expected.push_back(kOnBlue + kSection + kReset + kReset);
  for (const auto& [speed, day] : kLower) {
    std::string left = speed.empty() ? B(41) : kAny + Blocks(speed);
    std::string right = day.empty() ? "" : kAny + Blocks(day);
    expected.push_back(left + right + kReset);
  }
  std::vector<int> draws;
  EXPECT_EQ(MatchColorFile(b.File("TIME.CLR"), expected, &draws), "");
  EXPECT_EQ(draws.size(), 1u + 24u + 3u + 8u);
  EXPECT_TRUE(FourInARowDiffer(draws));
}

TEST(UsageBulletinCases, EmptyMonthHasNoAverageRow) {
  BulletinRig r;
  r.Name(kTimeBull, "TIME");
  MonthlyState empty;
  Write(r, empty, "06-08-1993");  // PeriodStartDate 0 too: no call yet
  std::vector<std::string> lines = Lines(r.File("TIME.BBS"));
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[1], " 00:00  0% (0)" + B(26) + " 12:00  0% (0)");
  EXPECT_EQ(lines[20], B(41) + lines[20].substr(41));
  EXPECT_EQ(lines[20].substr(45), " 0% (0)");
  EXPECT_EQ(lines[21], B(41));  // the 16800 class; 14400 is not shown
  EXPECT_EQ(empty.WeekdayCalls[kDailyAverageSlot], 0);
}

TEST(UsageBulletinCases, SmallShareLongHalfAndSingleCall) {
  // One call in 2000 at 3 o'clock: share 0, no bar, count shown; 1999 at 4
  // o'clock make 99% (scale 4, a bar of 24) and a left half of 42
  // characters that the right half follows directly.
  BulletinRig r;
  r.Name(kTimeBull, "TIME");
  MonthlyState st;
  st.HourlyCalls[3] = 1;
  st.HourlyCalls[4] = 1999;
  // A single call on the first of a month that began on a Sunday.
  st.PeriodStartDate = 930801;
  st.WeekdayCalls[1] = 1;
  st.BaudCalls[static_cast<int>(SpeedClass::Bps14400)] = 1;
  Write(r, st, "06-30-1993");
  std::vector<std::string> lines = Lines(r.File("TIME.BBS"));
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[4], " 03:00  0% (1)" + B(26) + " 15:00  0% (0)");
  EXPECT_EQ(lines[5], " 04:00 " + Stars(24) + " 99% (1999) 16:00  0% (0)");
  EXPECT_EQ(lines[14], B(41) + "SUN " + Stars(20) + " 100% (1)");
  EXPECT_EQ(lines[15], B(41) + "MON  0% (0)");
  EXPECT_EQ(lines[19], B(41) + "FRI  0% (0)");
  EXPECT_EQ(lines[20], B(41) + "SAT  0% (0)");
  EXPECT_EQ(lines[21], "14400-> " + Stars(20) + " 100% (1)" + B(4) + "AVG  0% (0)");
}

// Calls of 19200 and faster get a line of their own below the 16800 class,
// only when there are any; they count in the speed total either way.
TEST(UsageBulletinCases, FastCallsHaveALineBelowTheLast) {
  for (float fast : {0.0f, 3.0f}) {
    BulletinRig r;
    r.Name(kTimeBull, "TIME");
    MonthlyState st;
    st.PeriodStartDate = 930801;
    st.WeekdayCalls[1] = 4;
    st.BaudCalls[static_cast<int>(SpeedClass::Bps16800)] = 1;
    st.BaudCalls[static_cast<int>(SpeedClass::Bps19200AndUp)] = fast;
    Write(r, st, "06-30-1993");
    std::vector<std::string> lines = Lines(r.File("TIME.BBS"));
    if (fast == 0) {
      ASSERT_EQ(lines.size(), 23u);
      EXPECT_EQ(lines[22], "16800-> " + Stars(20) + " 100% (1)" + B(4));
      continue;
    }
    ASSERT_EQ(lines.size(), 24u);
    // The largest share, 75, makes the scale 4 (a bar of at most 23).
    EXPECT_EQ(lines[22], "16800-> " + Stars(6) + " 25% (1)" + B(19));
    EXPECT_EQ(lines[23], "19200+> " + Stars(18) + " 75% (3)" + B(7));
  }
}

// The weekday of the month's first day labels the first day row; a
// two-digit year is taken in the century of the run's date.
TEST(UsageBulletinCases, FirstDayRowInTheCenturyOfTheRunDate) {
  struct Case {
    const char* today;
    float periodStart;
    const char* firstDay;
  } cases[] = {
      {"12-31-1999", 991201, "WED"},  // 1 December 1999
      {"12-31-1999", 101, "MON"},     // 1 January 1900
      {"01-01-2000", 101, "SAT"},     // 1 January 2000
      {"06-15-2026", 261201, "TUE"},  // 1 December 2026
  };
  for (const Case& c : cases) {
    BulletinRig r;
    r.Name(kTimeBull, "TIME");
    MonthlyState st;
    st.PeriodStartDate = c.periodStart;
    Write(r, st, c.today);
    std::vector<std::string> lines = Lines(r.File("TIME.BBS"));
    ASSERT_GT(lines.size(), 14u) << c.today;
    EXPECT_EQ(lines[14].substr(41, 3), c.firstDay) << c.today << " " << c.periodStart;
  }
}

// The days the daily average divides by: today's day, or, on the run that
// finished a month, that month's days (its two-digit year in the century
// of today's year).
TEST(UsageBulletinCases, TheAverageOfAFinishedMonthIsOverAllItsDays) {
  struct Case {
    const char* today;
    FinishedMonth finished;
    bool monthChanged;
    int days;
  } cases[] = {
      {"06-15-1993", {}, false, 15},       {"00-00-1993", {}, false, 1},
      {"07-01-1993", {6, 93}, true, 30},   {"03-01-1996", {2, 96}, true, 29},
      {"03-01-1993", {2, 93}, true, 28},   {"03-01-2000", {2, 0}, true, 29},
      {"03-01-1999", {2, 0}, true, 28},    {"01-01-1994", {12, 93}, true, 31},
      {"07-01-1993", {0, 93}, true, 1},
  };
  for (const Case& c : cases) {
    const RunDate date = ReadRunDate(c.today);
    EXPECT_EQ(AverageDays(date, c.monthChanged ? &c.finished : nullptr), c.days) << c.today;
  }
}

}  // namespace
}  // namespace kalo
