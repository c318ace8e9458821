// The history bulletin: the latest twelve months newest first, their
// totals and averages, in 80 columns and at most 24 lines.

#include <gtest/gtest.h>

#include <algorithm>

#include "bulletin_rig.h"
#include "bulletins/history_bulletin.h"

namespace kalo {
namespace {

using namespace bulletin_testing;

// Blanks are written as counts, so the padding between two cells can be added up against the
// 79-column layout.
std::string B(int n) { return Repeat(' ', n); }
std::string Stars(int n) { return Repeat('*', n); }
// Bars in the colour file use kBlock where the plain file has asterisks; their lengths are the
// same in both.
std::string Blocks(int n) { return Repeat(kBlock, n); }

// Hours are passed as text, so a value such as ".5" reaches the bulletin without a leading zero.
MonthFigures Month(int year, int month, int64_t calls, int64_t newUsers, const std::string& hours,
                   int64_t downloads, int64_t uploads) {
  MonthFigures f;
  f.year = year, f.month = month, f.calls = calls, f.newUsers = newUsers, f.hours = hours;
  f.downloads = downloads, f.uploads = uploads;
  return f;
}

// 27 blanks, 27 characters of title and 25 blanks make 79 columns.
const std::string kTitle = B(27) + "Monthly History For THE PIT" + B(25);
// The 32 blanks after Calls leave room for one blank, a bar of at most 30 and another blank. The
// other headings end in columns 58, 67, 73 and 79, where the figures below them end too.
const std::string kHeader = " Month" + B(6) + "Calls" + B(32) + "New Users" + B(4) + "Hours" + B(1) + "Dnlds" + B(1) +
                            "Uplds";

TEST(HistoryBulletin, ThreeMonthsNewestFirstWithTotalsAndAverages) {
  BulletinRig b;
  b.Name(kHistoryBull, "HISTORY");
  // The name given above is what makes the bulletin wanted; the last test shows the opposite case.
  ASSERT_TRUE(HistoryBulletinWanted(b.settings));
  // In the file's order, which a line added by hand may have upset.
  WriteHistoryBulletin(b.services, b.settings,
                       {Month(1993, 4, 60, 2, "12.5", 7, 1), Month(1993, 6, 90, 0, "100.0", 12, 3),
                        Month(1993, 5, 120, 5, ".5", 30, 0)});

  // The bars are scaled to May's 120 calls: 30, 22 (90 calls) and 15.
  const std::string jun = " Jun 1993" + B(6) + "90 ";
  // Calls end in column 17, whatever their number of digits: five blanks before 120, six before
  // 90.
  const std::string may = " May 1993" + B(5) + "120 ";
  const std::string apr = " Apr 1993" + B(6) + "60 ";
  // The first blanks fill the bar up to 30 and add one: 30 - 22 + 1 = 9. After them come cells of
  // 9, 9, 6 and 6 columns, right-aligned.
  const std::string junFigures = B(9) + B(8) + "0" + B(4) + "100.0" + B(4) + "12" + B(5) + "3";
  const std::string mayFigures = B(1) + B(8) + "5" + B(7) + ".5" + B(4) + "30" + B(5) + "0";
  const std::string aprFigures = B(16) + B(8) + "2" + B(5) + "12.5" + B(5) + "7" + B(5) + "1";
  const std::string rule = Repeat('\xCD', 79);
  // Hours 113.0 in all, 37.6 a month (cut, not rounded).
  const std::string total = " Total" + B(8) + "270" + B(32) + B(8) + "7" + B(4) + "113.0" + B(4) + "49" + B(5) + "4";
  // Each average is cut to what the cell shows: 7 new users in 3 months give 2, 49 downloads give
  // 16 and 4 uploads give 1.
  const std::string average = " Average" + B(7) + "90" + B(32) + B(8) + "2" + B(5) + "37.6" + B(4) + "16" + B(5) + "1";
  EXPECT_EQ(b.File("HISTORY.BBS"),
            Dos({kTitle, kHeader, jun + Stars(22) + junFigures, may + Stars(30) + mayFigures,
                 apr + Stars(15) + aprFigures, rule, total, average}));
  // An empty result means a match. The title and the heading have fixed background colours and two
  // resets; the lines below them begin with kAny and end with one reset.
  EXPECT_EQ(MatchColorFile(b.File("HISTORY.CLR"),
                           {kClear + kOnRed + kTitle + kReset + kReset, kOnBlue + kHeader + kReset + kReset,
                            kAny + jun + Blocks(22) + junFigures + kReset, kAny + may + Blocks(30) + mayFigures + kReset,
                            kAny + apr + Blocks(15) + aprFigures + kReset, kAny + rule + kReset, kAny + total + kReset,
                            kAny + average + kReset}),
            "");
  EXPECT_EQ(b.log.lines,
            (std::vector<std::string>{"Updating the Mono Bulletin HISTORY.BBS", "", "Updating the Color Bulletin HISTORY.CLR"}));
}

TEST(HistoryBulletin, ZeroOneTwelveAndThirtyMonths) {
  struct Case {
    int months;      // in the file, one a month from January 1991
    int rows;        // shown
    // First nine characters of the top and bottom rows; null for the empty history, which leaves
    // the loop before they are read.
    const char* newest;
    const char* oldest;
  } cases[] = {{0, 0, nullptr, nullptr},
               {1, 1, " Jan 1991", " Jan 1991"},
               {12, 12, " Dec 1991", " Jan 1991"},
               {30, 12, " Jun 1993", " Jul 1992"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.months) + " months");
    BulletinRig b;
    b.Name(kHistoryBull, "HISTORY");
    std::vector<MonthFigures> history;
    // Calls rise with i, so the newest month also has the longest bar. For i = 29 this gives June
    // 1993 with 129 calls and 29 new users.
    for (int i = 0; i < c.months; ++i) history.push_back(Month(1991 + i / 12, i % 12 + 1, 100 + i, i, "1.5", i, 1));
    WriteHistoryBulletin(b.services, b.settings, history);

    const std::vector<std::string> lines = Lines(b.File("HISTORY.BBS"));
    ASSERT_LE(lines.size(), 24u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(lines[0], kTitle);
    EXPECT_EQ(lines[1], kHeader);
    if (c.months == 0) {
      // An empty history keeps both headings and gets one message line of 79 columns, with no
      // rule, total or average.
      EXPECT_EQ(lines, (std::vector<std::string>{kTitle, kHeader, B(25) + "No month has been finished yet." + B(23)}));
      continue;
    }
    // Two headings, the rule, the total and the average make the 5. This has to stop the test on
    // failure, as the lines below index by it.
    ASSERT_EQ(lines.size(), static_cast<size_t>(c.rows) + 5);
    EXPECT_EQ(lines[2].substr(0, 9), c.newest);
    // Rows start at index 2, so the last one is at 1 + rows.
    EXPECT_EQ(lines[1 + c.rows].substr(0, 9), c.oldest);
    // The newest month has the most calls and the longest bar.
    EXPECT_NE(lines[2].find(Stars(30) + " "), std::string::npos);
    EXPECT_EQ(lines[2 + c.rows], Repeat('\xCD', 79));
    // Totals of the months shown: 12 of 30 are months 18 to 29, with
    // 118 to 129 calls (1482, 123 a month) and 18 to 29 new users.
    const std::string total = lines[3 + c.rows];
    if (c.months == 30) {
      EXPECT_EQ(total.substr(0, 17), " Total" + B(7) + "1482");
      // 1482 / 12 is 123.5, cut to 123.
      EXPECT_EQ(lines[4 + c.rows].substr(0, 17), " Average" + B(6) + "123");
      // Column 49 is where the figures behind the bar begin. Downloads equal i like the new users,
      // so both add up to 282; hours are 12 times 1.5.
      EXPECT_EQ(total.substr(49), B(6) + "282" + B(5) + "18.0" + B(3) + "282" + B(4) + "12");
    }
    EXPECT_EQ(Lines(b.File("HISTORY.CLR")).size(), lines.size());
  }
}

TEST(HistoryBulletin, WithoutItsKeyNothingIsWritten) {
  BulletinRig b;
  ASSERT_FALSE(HistoryBulletinWanted(b.settings));
  // Called although the bulletin is not wanted: the writer has to check the key itself and not
  // rely on its caller.
  WriteHistoryBulletin(b.services, b.settings, {Month(1993, 4, 60, 2, "12.5", 7, 1)});
  EXPECT_TRUE(b.fs.Files().empty());
  EXPECT_TRUE(b.log.lines.empty());
}

}  // namespace
}  // namespace kalo
