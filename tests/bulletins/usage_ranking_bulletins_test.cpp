// The door usage and bulletins-read bulletins on small ranked tables, with
// the record counts of the month's data logs as the run hands them over.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "bulletin_rig.h"
#include "bulletins/statistics_bulletins.h"
#include "model/tables.h"

namespace kalo {
namespace {

using namespace bulletin_testing;

std::string B(int n) { return Repeat(' ', n); }
std::string Stars(int n) { return Repeat('*', n); }
std::string Blocks(std::string text) {
  for (char& c : text)
    if (c == '*') c = kBlock;
  return text;
}

// A text field as the configuration fills it: blank padded to its width.
template <size_t N>
void Set(char (&field)[N], const std::string& text) {
  std::memset(field, ' ', N);
  std::memcpy(field, text.data(), std::min(N, text.size()));
}

// The doors in the order the configuration and the callers log added
// them, ranked as the run ranks them before the bulletin.
struct DoorUsage : ::testing::Test {
  DoorUsage() {
    b.Name(kDoorUseBull, "DOORS");
    Set(d[1].doorName, "DOOM"), Set(d[1].doorDescription, "DOOM II"), d[1].timesEntered = 5;
    Set(d[2].doorName, "LORD"), Set(d[2].doorDescription, "LEGEND OF THE RED DRAGON"), d[2].timesEntered = 3;
    Set(d[3].doorName, "TW2002"), d[3].timesEntered = 9;  // named only by the callers log
    Set(d[4].doorName, "CHESS"), Set(d[4].doorDescription, "SKIP"), d[4].timesEntered = 2;
    Set(d[5].doorName, "NEVER"), Set(d[5].doorDescription, "NEVER RUN");
    RankDoorsByUse(d);
  }
  // KALODOOR.LOG holds the four doors entered.
  void Write(uint64_t records = 4) { WriteDoorUsage(b.services, b.settings, d, records); }
  BulletinRig b;
  DoorTable d = NewDoorTable();
};

// 9, 5, 3 and 2 (hidden) of 19: 47%, 26%, 15%; scale 2.
const std::vector<std::string> kDoorLines = {
    B(24) + "The Most Popular Doors On THE PIT" + B(22),
    "Door  Door Description" + B(9) + "Percentage Of Use And (Times Entered)" + B(11),
    "TW2002  " + B(1) + B(20) + B(2) + Stars(23) + " 47% (9)",
    "DOOM    " + B(1) + "DOOM II             " + B(2) + Stars(13) + " 26% (5)",
    "LORD    " + B(1) + "LEGEND OF THE RED DR" + B(2) + Stars(7) + " 15% (3)",
};

TEST_F(DoorUsage, WritesThePair) {
  Write();
  EXPECT_EQ(b.File("DOORS.BBS"), Dos(kDoorLines));
  std::vector<std::string> color = {kClear + kAny + kOnRed + kDoorLines[0] + kReset + kReset,
                                    kAny + kOnBlue + kDoorLines[1] + kReset + kReset};
  for (size_t i = 2; i < kDoorLines.size(); ++i) color.push_back(kAny + Blocks(kDoorLines[i]) + kReset);
  std::vector<int> draws;
  EXPECT_EQ(MatchColorFile(b.File("DOORS.CLR"), color, &draws), "");
  EXPECT_TRUE(FourInARowDiffer(draws));
  EXPECT_EQ(b.log.lines, (std::vector<std::string>{"Updating the Mono Bulletin DOORS.BBS", "", "Updating the Color Bulletin DOORS.CLR"}));
}

// The bulletin shows slots 1 to the log's record count: a log longer than
// the doors entered (old records beyond them stay) adds no row; a shorter
// count leaves the later doors out of the rows and the shares.
TEST_F(DoorUsage, RowsOfTheSlotsTheLogCounts) {
  Write(6);
  EXPECT_EQ(b.File("DOORS.BBS"), Dos(kDoorLines));
  // 9 and 5 of 14: 64% and 35%, scale 2.
  Write(2);
  EXPECT_EQ(b.File("DOORS.BBS"), Dos({kDoorLines[0], kDoorLines[1], "TW2002  " + B(23) + Stars(32) + " 64% (9)",
                                      "DOOM    " + B(1) + "DOOM II             " + B(2) + Stars(17) + " 35% (5)"}));
  Write(0);
  EXPECT_EQ(b.File("DOORS.BBS"), Dos({kDoorLines[0], kDoorLines[1]}));
}

TEST_F(DoorUsage, WithoutKeyWritesNothingAndSaysNothing) {
  b.Name(kDoorUseBull, "NONE");
  Write();
  EXPECT_FALSE(b.Has("NONE.BBS"));
  EXPECT_FALSE(b.Has("NONE.CLR"));
  EXPECT_TRUE(b.log.lines.empty());
}

struct BulletinsRead : ::testing::Test {
  BulletinsRead() {
    b.Name(kMainBullBull, "MAINB");
    b.Name(kDoorBullBull, "DOORB");
    for (int n = 1; n <= 12; ++n) Set(t[n].mainDescription, "BULLETIN " + std::to_string(n));
    t[1].bulletinNumber = 1, Set(t[1].mainDescription, "NEWS"), t[1].mainReads = 5;
    t[2].bulletinNumber = 2, Set(t[2].mainDescription, "RULES"), t[2].mainReads = 3;
    t[2].doorReads = 4, Set(t[2].doorBulletinDescription, "DOOR HELP");
    t[5].bulletinNumber = 5, Set(t[5].mainDescription, "SKIP"), t[5].mainReads = 5;
    t[7].bulletinNumber = 7, t[7].doorReads = 1;  // read only as a door bulletin, no door description
    std::memset(t[7].mainDescription, 0, 20);
    t[12].bulletinNumber = 12, Set(t[12].mainDescription, "LOCAL"), t[12].mainReads = 1;
  }
  // Ranks the table for `kind` and writes the bulletin as the run does;
  // KALOBULL.LOG holds `records` records.
  void RankAndWrite(BulletinKind kind, uint64_t records) {
    RankBulletinsForReading(b.console, t, kind);
    WriteBulletinsRead(b.services, b.settings, t, kind, records);
  }
  BulletinRig b;
  BulletinTable t = NewBulletinTable();
};

std::vector<int> Numbers(const BulletinTable& t, int slots) {
  std::vector<int> numbers;
  for (int slot = 1; slot <= slots; ++slot) numbers.push_back(t[static_cast<size_t>(slot)].bulletinNumber);
  return numbers;
}

TEST_F(BulletinsRead, MainThenDoorBulletins) {
  // The five numbered bulletins are in the log.
  RankAndWrite(BulletinKind::Main, 5);
  // Most read first, equal counts in bulletin-number order (1 before 5),
  // then the unread ones in slot order.
  EXPECT_EQ(Numbers(t, 6), (std::vector<int>{1, 5, 2, 12, 0, 0}));
  // 5, 5 (hidden), 3 and 1 of 14: 35%, 21%, 7%; scale 1.
  std::vector<std::string> main = {
      B(21) + "The Most Read Main Bulletins On THE PIT" + B(19),
      " Bltn Bulletin Description" + B(4) + "Percentage Read And (Times Read)" + B(17),
      "    1 NEWS" + B(16) + B(4) + Stars(35) + " 35% (5)",
      "    2 RULES" + B(15) + B(4) + Stars(21) + " 21% (3)",
      "   12 LOCAL" + B(15) + B(4) + Stars(7) + " 7% (1)",
  };
  EXPECT_EQ(b.File("MAINB.BBS"), Dos(main));
  std::vector<std::string> color = {kClear + kAny + kOnRed + main[0] + kReset + kReset,
                                    kAny + kOnBlue + main[1] + kReset + kReset};
  for (size_t i = 2; i < main.size(); ++i) color.push_back(kAny + Blocks(main[i]) + kReset);
  EXPECT_EQ(MatchColorFile(b.File("MAINB.CLR"), color), "");

  // Ranked by door readings: 4 and 1 of 5, 80% and 20%, scale 2.
  RankAndWrite(BulletinKind::Door, 5);
  std::vector<std::string> door = {
      B(21) + "The Most Read Door Bulletins On THE PIT" + B(19),
      main[1],
      "    2 DOOR HELP" + B(11) + B(4) + Stars(40) + " 80% (4)",
      "    7 " + B(20) + B(4) + Stars(10) + " 20% (1)",
  };
  EXPECT_EQ(b.File("DOORB.BBS"), Dos(door));
  color = {kClear + kAny + kOnRed + door[0] + kReset + kReset, kAny + kOnBlue + door[1] + kReset + kReset};
  for (size_t i = 2; i < door.size(); ++i) color.push_back(kAny + Blocks(door[i]) + kReset);
  EXPECT_EQ(MatchColorFile(b.File("DOORB.CLR"), color), "");
}

TEST_F(BulletinsRead, WithoutKeyStillRanks) {
  b.Name(kMainBullBull, "NONE");
  RankAndWrite(BulletinKind::Main, 5);
  EXPECT_EQ(Numbers(t, 2), (std::vector<int>{1, 5}));
  EXPECT_FALSE(b.Has("NONE.BBS"));
  // Only the line end after the sort's progress dots.
  EXPECT_EQ(b.log.lines, std::vector<std::string>{""});
}

TEST(BulletinsReadCases, EmptyTableGivesTheHeadingsOnly) {
  BulletinRig r;
  r.Name(kMainBullBull, "MAINB");
  r.settings.bbsName = "";
  BulletinTable t = NewBulletinTable();
  RankBulletinsForReading(r.console, t, BulletinKind::Main);
  WriteBulletinsRead(r.services, r.settings, t, BulletinKind::Main, 0);
  EXPECT_EQ(r.File("MAINB.BBS"), Dos({B(24) + "The Most Read Main Bulletins On " + B(23),
                                      " Bltn Bulletin Description" + B(4) + "Percentage Read And (Times Read)" + B(17)}));
}

TEST(BulletinsReadCases, OneReadingInThreeHundredShowsShareZeroAndItsCount) {
  BulletinRig r;
  r.Name(kMainBullBull, "MAINB");
  BulletinTable t = NewBulletinTable();
  t[3].bulletinNumber = 3, Set(t[3].mainDescription, "ONCE"), t[3].mainReads = 1;
  t[4].bulletinNumber = 4, Set(t[4].mainDescription, "OFTEN"), t[4].mainReads = 299;
  RankBulletinsForReading(r.console, t, BulletinKind::Main);
  WriteBulletinsRead(r.services, r.settings, t, BulletinKind::Main, 2);
  std::string plain = r.File("MAINB.BBS");
  // 299 of 300: 99%, scale 3, a bar of 33.
  EXPECT_NE(plain.find("    4 OFTEN" + B(19) + Stars(33) + " 99% (299)\r\n"), std::string::npos) << plain;
  EXPECT_NE(plain.find("    3 ONCE" + B(20) + " 0% (1)\r\n"), std::string::npos) << plain;
}

}  // namespace
}  // namespace kalo
