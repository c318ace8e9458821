// The usage bulletin on a small month that began on a Tuesday: hours,
// speeds, weekdays and the daily average.

#include <gtest/gtest.h>

#include "bulletin_test_support.h"
#include "bulletins/statistics_bulletins.h"

namespace kalo {
namespace {

using namespace bulletin_testing;

std::string B(int n) { return Repeat(' ', n); }
std::string Stars(int n) { return Repeat('*', n); }
const std::string kRule(1, '\xCD');

std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(file.substr(at, end - at));
  return lines;
}

// The colour form of a plain text: blocks for the bar stars.
std::string Blocks(std::string text) {
  for (char& c : text)
    if (c == '*') c = kBlock;
  return text;
}

// June 1993 began on a Tuesday; the run is on the 8th.
struct UsageBulletin : ::testing::Test {
  UsageBulletin() : b("06-08-1993") {
    b.Name(kTimeBull, "TIME");
    b.run.settings.BBSNAME = "THE PIT";
    MonthlyState& s = b.run.state;
    s.PeriodStartDate = 930601;
    s.HourlyCalls[5] = 3, s.HourlyCalls[17] = 1, s.HourlyCalls[23] = 1;  // 60%, 20%, 20%: scale 3
    // Slot 10 has no line but counts: 10%, 20%, 20% and 50%: scale 3.
    s.BaudCalls[0] = 1, s.BaudCalls[3] = 2, s.BaudCalls[5] = 2, s.BaudCalls[10] = 5;
    s.WeekdayCalls[1] = 12, s.WeekdayCalls[3] = 6, s.WeekdayCalls[7] = 2;  // 60%, 30%, 10%: scale 3
    s.WeekdayCalls[0] = 99;  // last run's average: not a day's calls
  }
  BulletinRun b;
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
  WriteUsageBulletin(b.run);
  std::vector<std::string> expected = {kTitle};
  for (const auto& [l, r] : HourRows()) expected.push_back(l + r);
  expected.push_back(kSection);
  for (const auto& [speed, day] : kLower) expected.push_back((speed.empty() ? B(41) : speed) + day);
  EXPECT_EQ(Lines(b.File("TIME.BBS")), expected);
  EXPECT_EQ(kSection.size(), 79u);
  EXPECT_EQ(b.run.state.WeekdayCalls[0], 2);
  EXPECT_EQ(b.log.lines, (std::vector<std::string>{"Updating the Mono Bulletin", "", "Updating the Color Bulletin"}));
}

TEST_F(UsageBulletin, ColorFileSequencesInPlace) {
  WriteUsageBulletin(b.run);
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
  BulletinRun r("06-08-1993");
  r.Name(kTimeBull, "TIME");
  WriteUsageBulletin(r.run);  // PeriodStartDate 0 too: no call yet
  std::vector<std::string> lines = Lines(r.File("TIME.BBS"));
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[1], " 00:00  0% (0)" + B(26) + " 12:00  0% (0)");
  EXPECT_EQ(lines[20], B(41) + lines[20].substr(41));
  EXPECT_EQ(lines[20].substr(45), " 0% (0)");
  EXPECT_EQ(lines[21], B(41));  // the 16800 class; 14400 is not shown
  EXPECT_EQ(r.run.state.WeekdayCalls[0], 0);
}

TEST(UsageBulletinCases, SmallShareLongHalfAndSingleCall) {
  // One call in 2000 at 3 o'clock: share 0, no bar, count shown; 1999 at 4
  // o'clock make 99% (scale 4, a bar of 24) and a left half of 42
  // characters that the right half follows directly.
  BulletinRun r("06-30-1993");
  r.Name(kTimeBull, "TIME");
  r.run.state.HourlyCalls[3] = 1;
  r.run.state.HourlyCalls[4] = 1999;
  // A single call on the first of a month that began on a Sunday.
  r.run.state.PeriodStartDate = 930801;
  r.run.state.WeekdayCalls[1] = 1;
  r.run.state.BaudCalls[7] = 1;
  WriteUsageBulletin(r.run);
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

}  // namespace
}  // namespace kalo
