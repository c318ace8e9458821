// The overall statistics bulletin on a small month: the plain file whole,
// the colour file with its sequences in place.

#include <gtest/gtest.h>

#include <algorithm>

#include "bulletin_rig.h"
#include "bulletins/statistics_bulletins.h"

namespace kalo {
namespace {

using namespace bulletin_testing;

std::string B(int n) { return Repeat(' ', n); }
std::string Stars(int n) { return Repeat('*', n); }
// The colour file draws its bars with kBlock, at the same lengths as the asterisks of the plain
// file.
std::string Blocks(int n) { return Repeat(kBlock, n); }

struct OverallStatistics : ::testing::Test {
  OverallStatistics() {
    b.Name(kStatsBull, "STATS");
    s.PeriodStartDate = 930601;
    s.LastCallDate = 930614;
    EventCounts& ec = s.EventCounters;
    // 3 of 4 calls give the 75% and 25% shares; the Mono count is the remainder, 4 - 3 = 1.
    ec[Event::Calls] = 4, ec[Event::AnsiCalls] = 3, ec[Event::NewUsers] = 2;
    // Five digits make this count one column wider than the others. Its cell then has 3 trailing
    // blanks, not 4, so the next column stays in place.
    ec[Event::PrivateMessages] = 12345, ec[Event::PublicMessages] = 12, ec[Event::CommentsToSysop] = 1;
    // Both bulletin counts appear under the same label: 3 in the door column and 1050 in the
    // general column.
    ec[Event::ChatRequests] = 2, ec[Event::MainBulletinsRead] = 1050, ec[Event::DoorBulletinsRead] = 3;
    ec[Event::DoorsEntered] = 7, ec[Event::DroppedCarriers] = 1, ec[Event::FilesDownloaded] = 25;
    // Files Uploaded shows 3, the sum of these 2 uploads and the 1 counted as SysopUploads.
    ec[Event::FilesUploaded] = 2, ec[Event::SysopUploads] = 1, ec[Event::IdleLogoffs] = 1;
    ec[Event::PasswordChanges] = 1, ec[Event::NetMail] = 5;
  }
  void Write() { WriteOverallStatistics(b.services, b.settings, s); }
  BulletinRig b;
  MonthlyState s;
};

const std::string kTitle = B(25) + "Overall Statistics For THE PIT" + B(24);
const std::string kPeriod = B(4) + "Period Starting" + B(16) + "New Users =  2" + B(14) + "Period Ending" + B(3);
// The dates are stored as year, month, day and shown as month, day, year: 930601 becomes 06-01-93.
const std::string kCallers = B(6) + "06-01-93" + B(13) + " Statistics for 4 callers." + B(12) + "06-14-93" + B(6);
const std::string kHeader = " Message Base Usage            Door Usage             General Usage";
// The table rows, column by column (columns 1 and 2 are 25 wide).
const std::vector<std::vector<std::string>> kRows = {
    {"Entered Public     12" + B(4), "Bulletins Read       3" + B(3), "Bulletins Read      1050"},
    {"Entered Private  12345" + B(3), "Doors Entered        7" + B(3), "BBS #'s Added          0"},
    {"Comment To Sysop    1" + B(4), "Dropped Carriers     1" + B(3), "Password Changes       1"},
    {"Messages Deleted    0" + B(4), "Password Failures    0" + B(3), "No Activity Logoffs    1"},
    {"Chat Requests       2" + B(4), B(25), "Phone No. Changes      0"},
    {"Special Messages    0" + B(4), B(25), "Files Uploaded         3"},
    {"Net Mail Posted     5" + B(4), B(25), "Files Downloaded      25"},
    {B(25), B(25), B(20)},
};

TEST_F(OverallStatistics, PlainFileWhole) {
  Write();
  std::vector<std::string> expected = {
      kTitle,
      kPeriod,
      kCallers,
      " ",
      "     Ansi Users " + Stars(37) + " 75% (3)",  // 75%, divisor 2
      "     Mono Users " + Stars(12) + " 25% (1)",
      B(79),
      Repeat('\xF7', 79),
      B(79),
      kHeader,
  };
  // Cells are joined without a separator, because the padding is part of each cell.
  for (const auto& row : kRows) expected.push_back(row[0] + row[1] + row[2]);
  std::string plain = b.File("STATS.BBS");
  // Comparing by lines first makes a difference easy to find; the whole-file comparison after it
  // also covers the line ends.
  EXPECT_EQ(Lines(plain), expected);
  EXPECT_EQ(plain, Dos(expected));
  // Plain rows are 74 characters wide, the empty last row 70 blanks.
  EXPECT_EQ(expected[10].size(), 74u);
  // Two empty cells of 25 and a last one of 20 make the 70.
  EXPECT_EQ(expected[17], B(70));
  // Not announced.
  EXPECT_TRUE(b.log.lines.empty());
}

TEST_F(OverallStatistics, ColorFileSequencesInPlace) {
  Write();
  std::vector<std::string> expected = {
      kClear + kOnRed + kTitle + kReset + kReset,
      kOnBlue + kPeriod + kReset + kReset,
      kAny + kOnRed + kCallers + kReset + kReset,
      " " + kReset,
      kAny + "     Ansi Users " + Blocks(37) + " 75% (3)" + kReset,
      kAny + "     Mono Users " + Blocks(12) + " 25% (1)" + kReset,
      B(79) + kReset,
      kAny + Repeat('\xF7', 79) + kReset,
      B(79) + kReset,
      kAny + kHeader + kReset,
  };
  // Each cell has its own random colour, the blank ones included, and the row has a single reset
  // at its end.
  for (const auto& row : kRows) expected.push_back(kAny + row[0] + kAny + row[1] + kAny + row[2] + kReset);
  std::vector<int> draws;
  EXPECT_EQ(MatchColorFile(b.File("STATS.CLR"), expected, &draws), "");
  // Eight rows of three cells give 24 draws; the callers line, the two bars, the rule and the
  // table heading add 5.
  EXPECT_EQ(draws.size(), 29u);
  EXPECT_TRUE(FourInARowDiffer(draws));
}

TEST_F(OverallStatistics, SharesBarsAndNewUsers) {
  // Shares are cut, so 1 and 2 of 3 calls show 33% and 66%. The larger share sets the divisor for
  // both bars: 50 keeps 1, while 66 needs 2 and gives bars of 33 and 16. A share of 0% has neither
  // a bar nor the blank behind it.
  struct Case {
    float calls, ansi, newUsers;
    // With no new users, blanks replace the count, 16 + 14 + 14 = 44. A count of two digits takes
    // one blank from those behind it, so the line keeps its 79 columns.
    std::string period, ansiLine, monoLine;
  } cases[] = {
      {2, 1, 0, B(4) + "Period Starting" + B(44) + "Period Ending" + B(3),  // no new users shown
       "     Ansi Users " + Stars(50) + " 50% (1)", "     Mono Users " + Stars(50) + " 50% (1)"},
      {7, 7, 5, B(4) + "Period Starting" + B(16) + "New Users =  5" + B(14) + "Period Ending" + B(3),
       "     Ansi Users " + Stars(50) + " 100% (7)", "     Mono Users  0% (0)"},
      {3, 1, 12, B(4) + "Period Starting" + B(16) + "New Users =  12" + B(13) + "Period Ending" + B(3),
       "     Ansi Users " + Stars(16) + " 33% (1)", "     Mono Users " + Stars(33) + " 66% (2)"},
      {4, 0, 0, B(4) + "Period Starting" + B(44) + "Period Ending" + B(3), "     Ansi Users  0% (0)",
       "     Mono Users " + Stars(50) + " 100% (4)"},
  };
  for (const auto& c : cases) {
    // A new rig for each case keeps files of an earlier case from passing for this one's.
    BulletinRig r;
    r.Name(kStatsBull, "STATS");
    MonthlyState state;
    state.EventCounters[Event::Calls] = c.calls;
    state.EventCounters[Event::AnsiCalls] = c.ansi;
    state.EventCounters[Event::NewUsers] = c.newUsers;
    WriteOverallStatistics(r.services, r.settings, state);
    std::vector<std::string> lines = Lines(r.File("STATS.BBS"));
    // Ten lines above the table and eight rows. A shorter file has to end the test here, before
    // the lines are indexed.
    ASSERT_EQ(lines.size(), 18u) << c.calls << "/" << c.ansi;
    // The dates are not set in these cases, and the line that shows them, index 2, is not
    // compared.
    EXPECT_EQ(lines[1], c.period) << c.calls << "/" << c.ansi;
    EXPECT_EQ(lines[4], c.ansiLine) << c.calls << "/" << c.ansi;
    EXPECT_EQ(lines[5], c.monoLine) << c.calls << "/" << c.ansi;
  }
}

TEST(OverallStatisticsSkip, NoCallWritesNothingAndAbsentKeyWritesNone) {
  BulletinRig none;
  none.Name(kStatsBull, "STATS");
  // Last month's file has to survive a month without calls, so it is given contents to compare.
  none.fs.SetFile("STATS.BBS", "last month");
  WriteOverallStatistics(none.services, none.settings, MonthlyState{});
  EXPECT_EQ(none.File("STATS.BBS"), "last month");
  EXPECT_FALSE(none.Has("STATS.CLR"));

  // Without a STATS_BULL key the pair goes out under the name NONE.
  BulletinRig absent;
  MonthlyState oneCall;
  // One call is enough to get past the check that skips an empty month.
  oneCall.EventCounters[Event::Calls] = 1;
  WriteOverallStatistics(absent.services, absent.settings, oneCall);
  EXPECT_TRUE(absent.Has("NONE.BBS"));
  EXPECT_TRUE(absent.Has("NONE.CLR"));
}

TEST(OverallStatisticsSkip, LongBbsNameIsCutNotCentred) {
  BulletinRig r;
  r.Name(kStatsBull, "STATS");
  MonthlyState oneCall;
  oneCall.EventCounters[Event::Calls] = 1;
  // The 23 characters before the name and its 60 make 83, so the last 4 are lost.
  r.settings.bbsName = std::string(60, 'N');
  WriteOverallStatistics(r.services, r.settings, oneCall);
  std::string plain = r.File("STATS.BBS");
  // The title starts in the first column, with no blanks before it, and ends at 79 characters, 56
  // of them from the name.
  EXPECT_EQ(plain.substr(0, plain.find("\r\n")), ("Overall Statistics For " + std::string(60, 'N')).substr(0, 79));
}

}  // namespace
}  // namespace kalo
