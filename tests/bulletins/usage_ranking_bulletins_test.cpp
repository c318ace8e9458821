// The door usage and bulletins-read bulletins: ranking, the month's data
// logs and the bulletins on small tables.

#include <gtest/gtest.h>

#include <cstring>

#include "bulletin_test_support.h"
#include "bulletins/statistics_bulletins.h"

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

// Record bytes written out by hand: texts as given, counts little-endian.
std::string Int16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }
std::string Nul(size_t n) { return std::string(n, '\0'); }

std::string Dos(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

struct DoorUsage : ::testing::Test {
  DoorUsage() {
    b.Name(kDoorUseBull, "DOORS");
    b.run.settings.BBSNAME = "THE PIT";
    auto& d = b.run.doors;
    Set(d[1].doorName, "DOOM"), Set(d[1].doorDescription, "DOOM II"), d[1].timesEntered = 5;
    Set(d[2].doorName, "LORD"), Set(d[2].doorDescription, "LEGEND OF THE RED DRAGON"), d[2].timesEntered = 3;
    Set(d[3].doorName, "TW2002"), d[3].timesEntered = 9;  // named only by the callers log
    Set(d[4].doorName, "CHESS"), Set(d[4].doorDescription, "SKIP"), d[4].timesEntered = 2;
    Set(d[5].doorName, "NEVER"), Set(d[5].doorDescription, "NEVER RUN");
  }
  BulletinRun b;
};

// 9, 5, 3 and 2 (hidden) of 19: 47%, 26%, 15%; scale 2.
const std::vector<std::string> kDoorLines = {
    B(24) + "The Most Popular Doors On THE PIT" + B(22),
    "Door  Door Description" + B(9) + "Percentage Of Use And (Times Entered)" + B(11),
    "TW2002  " + B(1) + B(20) + B(2) + Stars(23) + " 47% (9)",
    "DOOM    " + B(1) + "DOOM II             " + B(2) + Stars(13) + " 26% (5)",
    "LORD    " + B(1) + "LEGEND OF THE RED DR" + B(2) + Stars(7) + " 15% (3)",
};

TEST_F(DoorUsage, RanksSavesAndWritesThePair) {
  WriteDoorUsage(b.run);
  EXPECT_EQ(b.File("KALODOOR.LOG"), "TW2002  " + Nul(20) + Int16(9) +                      //
                                        "DOOM    " + Padded("DOOM II", 20) + Int16(5) +     //
                                        "LORD    " + "LEGEND OF THE RED DR" + Int16(3) +    //
                                        "CHESS   " + Padded("SKIP", 20) + Int16(2));
  EXPECT_EQ(b.File("DOORS.BBS"), Dos(kDoorLines));
  std::vector<std::string> color = {kClear + kAny + kOnRed + kDoorLines[0] + kReset + kReset,
                                    kAny + kOnBlue + kDoorLines[1] + kReset + kReset};
  for (size_t i = 2; i < kDoorLines.size(); ++i) color.push_back(kAny + Blocks(kDoorLines[i]) + kReset);
  std::vector<int> draws;
  EXPECT_EQ(MatchColorFile(b.File("DOORS.CLR"), color, &draws), "");
  EXPECT_TRUE(FourInARowDiffer(draws));
  EXPECT_EQ(b.log.lines, (std::vector<std::string>{"Updating the Mono Bulletin", "", "Updating the Color Bulletin"}));
}

TEST_F(DoorUsage, WithoutKeyStillSavesAndKeepsLongerOldLog) {
  b.Name(kDoorUseBull, "NONE");
  // Six old records: the four written over the first ones, two stay.
  std::string old;
  for (int i = 0; i < 6; ++i) old += "OLD" + std::to_string(i) + "    " + Padded("X", 20) + Int16(1);
  b.fs.SetFile("KALODOOR.LOG", old);
  WriteDoorUsage(b.run);
  std::string log = b.File("KALODOOR.LOG");
  ASSERT_EQ(log.size(), 180u);
  EXPECT_EQ(log.substr(0, 8), "TW2002  ");
  EXPECT_EQ(log.substr(120), old.substr(120));
  EXPECT_FALSE(b.Has("NONE.BBS"));
  EXPECT_TRUE(b.log.lines.empty());
}

struct BulletinsRead : ::testing::Test {
  BulletinsRead() {
    b.Name(kMainBullBull, "MAINB");
    b.Name(kDoorBullBull, "DOORB");
    b.run.settings.BBSNAME = "THE PIT";
    auto& t = b.run.bulletins;
    for (int n = 1; n <= 12; ++n) Set(t[n].mainDescription, "BULLETIN " + std::to_string(n));
    t[1].bulletinNumber = 1, Set(t[1].mainDescription, "NEWS"), t[1].mainReads = 5;
    t[2].bulletinNumber = 2, Set(t[2].mainDescription, "RULES"), t[2].mainReads = 3;
    t[2].doorReads = 4, Set(t[2].doorBulletinDescription, "DOOR HELP");
    t[5].bulletinNumber = 5, Set(t[5].mainDescription, "SKIP"), t[5].mainReads = 5;
    t[7].bulletinNumber = 7, t[7].doorReads = 1;  // read only as a door bulletin, no door description
    std::memset(t[7].mainDescription, 0, 20);
    t[12].bulletinNumber = 12, Set(t[12].mainDescription, "LOCAL"), t[12].mainReads = 1;
  }
  std::string Record(int number, int mainReads, const std::string& mainDescription, int doorReads,
                     const std::string& doorDescription) {
    return Int16(number) + Int16(mainReads) + mainDescription + Int16(doorReads) + doorDescription;
  }
  BulletinRun b;
};

TEST_F(BulletinsRead, MainThenDoorBulletins) {
  WriteBulletinsRead(b.run, 1);
  // Most read first, equal counts in bulletin-number order (1 before 5),
  // then the unread ones in slot order; only numbered bulletins are saved.
  EXPECT_EQ(b.File("KALOBULL.LOG"), Record(1, 5, Padded("NEWS", 20), 0, Nul(20)) +
                                        Record(5, 5, Padded("SKIP", 20), 0, Nul(20)) +
                                        Record(2, 3, Padded("RULES", 20), 4, Padded("DOOR HELP", 20)) +
                                        Record(12, 1, Padded("LOCAL", 20), 0, Nul(20)) +
                                        Record(7, 0, Nul(20), 1, Nul(20)));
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

  // The door call leaves the log alone and ranks by door readings: 4 and 1
  // of 5, 80% and 20%, scale 2.
  std::string saved = b.File("KALOBULL.LOG");
  WriteBulletinsRead(b.run, 2);
  EXPECT_EQ(b.File("KALOBULL.LOG"), saved);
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

TEST_F(BulletinsRead, WithoutKeyStillSortsAndSaves) {
  b.Name(kMainBullBull, "NONE");
  WriteBulletinsRead(b.run, 1);
  EXPECT_EQ(b.File("KALOBULL.LOG").size(), 5u * 46u);
  EXPECT_EQ(b.run.bulletins[1].bulletinNumber, 1);
  EXPECT_EQ(b.run.bulletins[2].bulletinNumber, 5);
  EXPECT_FALSE(b.Has("NONE.BBS"));
}

TEST_F(BulletinsRead, EmptyTableGivesTheHeadingsOnly) {
  BulletinRun r;
  r.Name(kMainBullBull, "MAINB");
  WriteBulletinsRead(r.run, 1);
  EXPECT_EQ(r.File("KALOBULL.LOG"), "");
  EXPECT_EQ(r.File("MAINB.BBS"), Dos({B(24) + "The Most Read Main Bulletins On " + B(23),
                                      " Bltn Bulletin Description" + B(4) + "Percentage Read And (Times Read)" + B(17)}));
}

TEST(RankingShares, OneReadingInThreeHundredShowsShareZeroAndItsCount) {
  BulletinRun r;
  r.Name(kMainBullBull, "MAINB");
  auto& t = r.run.bulletins;
  t[3].bulletinNumber = 3, Set(t[3].mainDescription, "ONCE"), t[3].mainReads = 1;
  t[4].bulletinNumber = 4, Set(t[4].mainDescription, "OFTEN"), t[4].mainReads = 299;
  WriteBulletinsRead(r.run, 1);
  std::string plain = r.File("MAINB.BBS");
  // 299 of 300: 99%, scale 3, a bar of 33.
  EXPECT_NE(plain.find("    4 OFTEN" + B(19) + Stars(33) + " 99% (299)\r\n"), std::string::npos) << plain;
  EXPECT_NE(plain.find("    3 ONCE" + B(20) + " 0% (1)\r\n"), std::string::npos) << plain;
}

}  // namespace
}  // namespace kalo
