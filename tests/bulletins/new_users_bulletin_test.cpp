// The new users bulletin from the lines of a small KALONEWU.LST.

#include <gtest/gtest.h>

#include "bulletin_rig.h"
#include "bulletins/statistics_bulletins.h"

namespace kalo {
namespace {

using namespace bulletin_testing;

std::string B(int n) { return Repeat(' ', n); }
std::string Dots(int n) { return Repeat('.', n); }

struct NewUsersBulletin : ::testing::Test {
  NewUsersBulletin() {
    b.Name(kNewUserBull, "NEWU");
    // This counter feeds the heading and is independent of the list, which yields four rows below.
    s.EventCounters[Event::NewUsers] = 3;
    s.PeriodStartDate = 930601;
    s.LastCallDate = 930614;
  }
  // Tests change s or list first and then call this, since the list file is made from the member
  // at this point.
  void Write() {
    b.fs.SetFile("KALONEWU.LST", Dos(list));
    WriteNewUsersBulletin(b.services, b.settings, s, NewUserList(b.fs));
  }
  BulletinRig b;
  MonthlyState s;
  // Three lines give no row: the one without brackets, the one without a date and the one without
  // a name.
  std::vector<std::string> list = {
      "[ ] JOHN DOE is a new user as of 06-03-93",
      "garbage without the brackets, is a new user as of 06-04-93",
      "[ ] ABCDEFGHIJKLMNOPQRSTUVWXYZ is a new user as of 06-05-93",
      " [ ] MARY SMITH is a new user as of 06-09-93",
      "[ ] NO DATE is a new user",
      "[ ] is a new user as of 06-10-93",
      "[ ] X is a new user as of 06-11-93",
  };
};

const std::string kTitle = B(20) + "THE PIT Welcomes the Following New Users." + B(18);
const std::string kPeriod = B(4) + "Period Starting" + B(16) + "New Users =  3" + B(14) + "Period Ending" + B(3);
const std::string kDates = B(6) + "06-01-93" + B(51) + "06-14-93" + B(6);
// Name and dots together fill 30 columns, so the joining dates line up: 8 + 22 for JOHN DOE, 24 +
// 6 for the cut name.
const std::vector<std::string> kUsers = {
    B(13) + "JOHN DOE" + Dots(22) + " joined us on 06-03-93 ",
    B(13) + "ABCDEFGHIJKLMNOPQRSTUVWX" + Dots(6) + " joined us on 06-05-93 ",  // cut to 24
    B(13) + "MARY SMITH" + Dots(20) + " joined us on 06-09-93 ",        // leading blank shifts
    B(13) + "X" + Dots(29) + " joined us on 06-11-93 ",
};

TEST_F(NewUsersBulletin, PlainFileWhole) {
  Write();
  std::string expected = kTitle + "\r\n" + kPeriod + "\r\n" + kDates + "\r\n";
  for (const auto& u : kUsers) expected += u + "\r\n";
  EXPECT_EQ(b.File("NEWU.BBS"), expected);
}

TEST_F(NewUsersBulletin, ColorFileSequencesInPlace) {
  Write();
  // Only the dates line has a random colour before its red background; the title and the period
  // line start with fixed sequences.
  std::vector<std::string> expected = {kClear + kOnRed + kTitle + kReset + kReset,
                                       kOnBlue + kPeriod + kReset + kReset,
                                       kAny + kOnRed + kDates + kReset + kReset};
  for (const auto& u : kUsers) expected.push_back(kAny + u + kReset);
  std::vector<int> draws;
  EXPECT_EQ(MatchColorFile(b.File("NEWU.CLR"), expected, &draws), "");
  EXPECT_TRUE(FourInARowDiffer(draws));
}

TEST_F(NewUsersBulletin, NoNewUsersWritesNothingButShowsThePassMessage) {
  // The counter alone decides here, as the list still holds four usable lines.
  s.EventCounters[Event::NewUsers] = 0;
  // Old contents show whether the file was left alone or emptied.
  b.fs.SetFile("NEWU.BBS", "last month");
  Write();
  EXPECT_EQ(b.File("NEWU.BBS"), "last month");
  EXPECT_FALSE(b.Has("NEWU.CLR"));
  // The plain pass announces itself before it finds nothing to write; the colour pass is not
  // announced.
  EXPECT_EQ(b.log.lines, std::vector<std::string>{"Updating the Mono Bulletin NEWU.BBS"});
}

TEST_F(NewUsersBulletin, EmptyListGivesTheHeadingsOnly) {
  // The counter is still 3, so the bulletin is written even though no line can give a row.
  list.clear();
  Write();
  EXPECT_EQ(b.File("NEWU.BBS"), kTitle + "\r\n" + kPeriod + "\r\n" + kDates + "\r\n");
}

}  // namespace
}  // namespace kalo
