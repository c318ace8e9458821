// The callers, top users by hour, top door users and top uploaders and
// downloaders bulletins, plain and colour, compared whole with files
// worked out by hand. The tables are ranked with RankSort as the run
// ranks them, so tied users come out in its order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bulletin_rig.h"
#include "bulletins/ranking_bulletins.h"
#include "model/rank_sort.h"
#include "model/user_record.h"
#include "text/coding.h"

namespace kalo {
namespace {

using namespace bulletin_testing;

std::string B(size_t n) { return std::string(n, ' '); }
std::string Fill(size_t n) { return std::string(n, '\xF9'); }

struct Counts {
  int calls = 0;
  float minutes = 0;
  int up = 0, down = 0, msgs = 0, doorBulls = 0, mainBulls = 0, doors = 0;
};

UserRecord User(const std::string& name, Counts c) {
  UserRecord u{};
  SetTextField(u.userName, name);
  u.calls = static_cast<int16_t>(c.calls);
  u.minutesOnline = c.minutes;
  u.filesUploaded = static_cast<int16_t>(c.up);
  u.filesDownloaded = static_cast<int16_t>(c.down);
  u.messagesLeft = static_cast<int16_t>(c.msgs);
  u.doorBulletinsRead = static_cast<int16_t>(c.doorBulls);
  u.mainBulletinsRead = static_cast<int16_t>(c.mainBulls);
  u.doorsEntered = static_cast<int16_t>(c.doors);
  return u;
}

TopUserEntry Top(const std::string& name, int16_t count) {
  TopUserEntry e{};
  SetTextField(e.userName, name);
  e.count = count;
  return e;
}

// The colour form of a file: the title line with the screen cleared, a
// random colour and the red bar; every other line after a random colour.
std::vector<std::string> ColoredRanking(const std::vector<std::string>& plain) {
  std::vector<std::string> color = {"{CLS}{C}{RED}" + plain[0] + "{R}{R}"};
  for (size_t i = 1; i < plain.size(); ++i) color.push_back("{C}" + plain[i] + "{R}");
  return color;
}

const std::string kHeader1 = B(30) + "      Total  File  File  Msgs  Door  Bulletins";
const std::string kHeader2 = "Username" + B(22) + "Calls Hours  Upld  Dnld  Left  Used  Main  Door";
const std::string kZero = "    0 ";

struct RankingBulletins : ::testing::Test {
  BulletinRig b;
  MonthlyState state;
  UserTable users;
  void SetUp() override {
    state.PeriodStartDate = 930601;
    b.Name(kAllCallerBull, "CALLERS");
    b.Name(kTopHourUserBull, "TOPHOURS");
    b.Name(kTopDoorUserBull, "TOPDOORS");
    b.Name(kUpDownBull, "UPDOWN");
  }
  void SetUsers(const std::vector<UserRecord>& list) {
    users.slots.assign(1, UserRecord{});
    for (const auto& u : list) users.slots.push_back(u);
  }
  template <typename KeyOf>
  void Rank(KeyOf key) {
    RankSort(users.slots, 1, users.userCount(), key, [] {});
  }
  void RankByCalls() {
    Rank([](const UserRecord& u) { return u.calls; });
  }
  void RankByMinutes() {
    Rank([](const UserRecord& u) { return u.minutesOnline; });
  }
  void RankByDoors() {
    Rank([](const UserRecord& u) { return u.doorsEntered; });
  }
  void WriteCallers() { WriteCallersBulletin(b.services, b.settings, users, state); }
  void WriteTop(UserRanking ranking) { WriteTopUsers(b.services, b.settings, users, ranking, state); }
  void ExpectPair(const std::string& base, const std::vector<std::string>& plain,
                  const std::vector<std::string>& color) {
    EXPECT_EQ(b.File(base + ".BBS"), Dos(plain)) << base;
    EXPECT_EQ(Skeleton(b.File(base + ".CLR")), Dos(color)) << base;
  }
};

// Calls 5, 3, 5, 3 rank as CAROL, ALICE, JOHN DOE, BOB (slots 3, 1, 4, 2).
// Each cell sits under its header word; hours are cut, 42 minutes show .6.
TEST_F(RankingBulletins, CallersWithTiesAndEveryCell) {
  SetUsers({User("ALICE", {.calls = 5, .minutes = 42, .down = 10, .msgs = 12, .doorBulls = 1, .mainBulls = 2,
                           .doors = 7}),
            User("BOB", {.calls = 3, .minutes = 45}),
            User("CAROL", {.calls = 5, .minutes = 60}),
            User("JOHN DOE", {.calls = 3, .minutes = 90, .up = 3})});
  RankByCalls();
  WriteCallers();

  std::vector<std::string> plain = {
      B(27) + "June     Callers On THE PIT" + B(25),
      kHeader1,
      kHeader2,
      "CAROL" + Fill(25) + "    5 " + "  1.0 " + kZero + kZero + kZero + kZero + kZero + kZero,
      "ALICE" + Fill(25) + "    5 " + "   .6 " + kZero + "   10 " + "   12 " + "    7 " + "    2 " + "    1 ",
      "JOHN DOE" + Fill(22) + "    3 " + "  1.5 " + "    3 " + kZero + kZero + kZero + kZero + kZero,
      "BOB" + Fill(27) + "    3 " + "   .7 " + kZero + kZero + kZero + kZero + kZero + kZero,
  };
  ExpectPair("CALLERS", plain, ColoredRanking(plain));
}

// Texts of five or more characters (counts of a long month, negative
// counts of a damaged file, thousands of hours) fill their cells and push
// the next ones along; calls keep their extra blank.
TEST_F(RankingBulletins, CallersWithWideCells) {
  SetUsers({User("SMALL", {.calls = 3, .minutes = 0.5f}),
            User("WIDE", {.calls = 12345, .minutes = 600000, .up = -7, .down = 32767, .msgs = -32768,
                          .mainBulls = 10000, .doors = 123})});
  RankByCalls();
  WriteCallers();
  std::vector<std::string> plain = {
      B(27) + "June     Callers On THE PIT" + B(25),
      kHeader1,
      kHeader2,
      "WIDE" + Fill(26) + "  12345 " + " 10000.0 " + "   -7 " + " 32767 " + "-32768 " + "  123 " + " 10000 " + kZero,
      "SMALL" + Fill(25) + "    3 " + "  0.0 " + kZero + kZero + kZero + kZero + kZero + kZero,
  };
  ExpectPair("CALLERS", plain, ColoredRanking(plain));
}

std::string Name(int i) { return std::string("USER") + (i < 10 ? "0" : "") + std::to_string(i); }

// 25 users: the callers bulletin shows all of them, the top users by hour
// and the top door users only the first 20.
TEST_F(RankingBulletins, TwentyFiveUsers) {
  std::vector<UserRecord> users;
  for (int i = 1; i <= 25; ++i) {
    users.push_back(User(Name(i), {.calls = i, .minutes = static_cast<float>(2 * i), .doors = i}));
  }
  SetUsers(users);

  // Hours of 2 * i minutes, by i, cut to tenths in single
  // precision (42 minutes, i = 21, give .6).
  const char* hours[26] = {"",   "0.0", "0.0", ".1", ".1", ".1", ".2", ".2", ".2", ".3", ".3", ".3", ".4",
                           ".4", ".4",  ".5",  ".5", ".5", ".6", ".6", ".6", ".6", ".7", ".7", ".8", ".8"};

  RankByCalls();
  WriteCallers();
  std::vector<std::string> callers = {B(27) + "June     Callers On THE PIT" + B(25), kHeader1, kHeader2};
  for (int i = 25; i >= 1; --i) {
    // Calls and doors are both i: right-aligned in 5, then a blank.
    std::string count = (i < 10 ? "    " : "   ") + std::to_string(i) + " ";
    std::string h = hours[i];
    callers.push_back(Name(i) + Fill(24) + count + B(5 - h.size()) + h + " " + kZero + kZero + kZero + count +
                      kZero + kZero);
  }
  ExpectPair("CALLERS", callers, ColoredRanking(callers));

  // Top bar 50 minutes: scale 2, bars of i characters.
  RankByMinutes();
  WriteTop(UserRanking::Hours);
  std::vector<std::string> byHour = {B(22) + "June     Top Users By Hour On THE PIT" + B(20)};
  std::vector<std::string> byHourColor = {"{CLS}{C}{RED}" + byHour[0] + "{R}{R}"};
  for (int i = 25; i >= 6; --i) {
    std::string name = Name(i) + B(24) + " ";
    byHour.push_back(name + std::string(static_cast<size_t>(i), '*') + " (" + hours[i] + ")");
    byHourColor.push_back("{C}" + name + std::string(static_cast<size_t>(i), '\xDB') + " (" + hours[i] + "){R}");
  }
  ExpectPair("TOPHOURS", byHour, byHourColor);

  // Top value 25 doors: scale 1.
  RankByDoors();
  WriteTop(UserRanking::DoorUses);
  std::vector<std::string> byDoors = {B(23) + "June     Top Door Users On THE PIT" + B(22)};
  for (int i = 25; i >= 6; --i) {
    std::string name = Name(i) + B(24) + " ";
    byDoors.push_back(name + std::string(static_cast<size_t>(i), '*') + " (" + std::to_string(i) + ")");
  }
  EXPECT_EQ(b.File("TOPDOORS.BBS"), Dos(byDoors));
}

// Hours: the top user's 100 minutes give scale 3 and a bar of 33; a user
// with no minutes has no row. Doors: users with 0 doors have no row, the
// tie of 3 and 3 keeps the order RankSort gives.
TEST_F(RankingBulletins, TopUsersByHourAndByDoors) {
  SetUsers({User("PAT", {.minutes = 45, .doors = 3}), User("QUINN", {.minutes = 100}),
            User("ROSA", {.minutes = 7, .doors = 3}), User("SAM", {.minutes = 42, .doors = 1}),
            User("TOM", {})});

  RankByMinutes();
  WriteTop(UserRanking::Hours);
  auto row = [](const std::string& name, size_t bar, char barChar, const std::string& value) {
    return name + B(30 - name.size()) + " " + std::string(bar, barChar) + " (" + value + ")";
  };
  std::vector<std::string> hourRows[2];
  for (char c : {'*', '\xDB'}) {
    auto& rows = hourRows[c == '*' ? 0 : 1];
    rows = {row("QUINN", 33, c, "1.6"), row("PAT", 15, c, ".7"), row("SAM", 14, c, ".6"), row("ROSA", 2, c, ".1")};
  }
  std::string hourTitle = B(22) + "June     Top Users By Hour On THE PIT" + B(20);
  std::vector<std::string> plain = {hourTitle};
  std::vector<std::string> color = {"{CLS}{C}{RED}" + hourTitle + "{R}{R}"};
  for (size_t i = 0; i < 4; ++i) {
    plain.push_back(hourRows[0][i]);
    color.push_back("{C}" + hourRows[1][i] + "{R}");
  }
  ExpectPair("TOPHOURS", plain, color);

  // Ranked by minutes: QUINN 0, PAT 3, SAM 1, ROSA 3, TOM 0 doors; ranked
  // by doors that gives PAT, ROSA, SAM, TOM, QUINN.
  RankByDoors();
  WriteTop(UserRanking::DoorUses);
  std::string doorTitle = B(23) + "June     Top Door Users On THE PIT" + B(22);
  ExpectPair("TOPDOORS", {doorTitle, row("PAT", 3, '*', "3"), row("ROSA", 3, '*', "3"), row("SAM", 1, '*', "1")},
             {"{CLS}{C}{RED}" + doorTitle + "{R}{R}", "{C}" + row("PAT", 3, '\xDB', "3") + "{R}",
              "{C}" + row("ROSA", 3, '\xDB', "3") + "{R}", "{C}" + row("SAM", 1, '\xDB', "1") + "{R}"});
}

// Four users: four uploader rows, the empty line, the second title and
// four downloader rows. Slots past the fourth are not shown and do not
// count for the scale (top count 120: scale 3). The month comes from a
// date of 2005 (50102, January).
TEST_F(RankingBulletins, UploadersAndDownloaders) {
  state.PeriodStartDate = 50102;
  TopUsers top;
  top.uploaders[0] = Top("ALICE", 50);
  top.uploaders[1] = Top("BOB", 3);
  top.uploaders[2] = Top("", 0);
  top.uploaders[3] = Top("", 0);
  top.uploaders[4] = Top("STALE", 500);
  top.downloaders[0] = Top("CAROL", 120);
  top.downloaders[1] = Top("ALICE", 7);
  top.downloaders[2] = Top("BOB", 1);
  top.downloaders[3] = Top("", 0);
  top.downloaders[4] = Top("STALE", 900);
  WriteUpDownBulletin(b.services, b.settings, top, 4, state);

  auto rows = [](char c) {
    std::string none = B(30) + "  (0)";
    return std::vector<std::string>{"ALICE" + B(26) + std::string(16, c) + " (50)",
                                    "BOB" + B(28) + std::string(1, c) + " (3)",
                                    none,
                                    none,
                                    "CAROL" + B(26) + std::string(40, c) + " (120)",
                                    "ALICE" + B(26) + std::string(2, c) + " (7)",
                                    "BOB" + B(28) + " (1)",
                                    none};
  };
  std::string title = B(24) + "January  Top Uploaders On THE PIT" + B(22);
  std::string second = B(23) + "January  Top Downloaders On THE PIT" + B(21);
  std::vector<std::string> p = rows('*'), c = rows('\xDB');
  std::vector<std::string> plain = {title, p[0], p[1], p[2], p[3], "", second, p[4], p[5], p[6], p[7]};
  std::vector<std::string> color = {"{CLS}{C}{RED}" + title + "{R}{R}"};
  for (int i = 0; i < 4; ++i) color.push_back("{C}" + c[static_cast<size_t>(i)] + "{R}");
  color.push_back("{R}");
  color.push_back("{C}{BLUE}" + second + "{R}{R}");
  for (int i = 4; i < 8; ++i) color.push_back("{C}" + c[static_cast<size_t>(i)] + "{R}");
  ExpectPair("UPDOWN", plain, color);
}

// No users and no period start date yet: every bulletin has its titles and
// headings and no row; the month name is nine blanks.
TEST_F(RankingBulletins, MonthWithoutUsers) {
  state.PeriodStartDate = 0;
  SetUsers({});
  RankByCalls();
  WriteCallers();
  WriteTop(UserRanking::Hours);
  WriteTop(UserRanking::DoorUses);
  WriteUpDownBulletin(b.services, b.settings, TopUsers{}, 0, state);

  std::vector<std::string> callers = {B(36) + "Callers On THE PIT" + B(25), kHeader1, kHeader2};
  ExpectPair("CALLERS", callers, ColoredRanking(callers));
  std::vector<std::string> hours = {B(31) + "Top Users By Hour On THE PIT" + B(20)};
  ExpectPair("TOPHOURS", hours, ColoredRanking(hours));
  std::vector<std::string> doors = {B(32) + "Top Door Users On THE PIT" + B(22)};
  ExpectPair("TOPDOORS", doors, ColoredRanking(doors));
  std::string title = B(33) + "Top Uploaders On THE PIT" + B(22);
  std::string second = B(32) + "Top Downloaders On THE PIT" + B(21);
  ExpectPair("UPDOWN", {title, "", second}, {"{CLS}{C}{RED}" + title + "{R}{R}", "{R}", "{C}{BLUE}" + second + "{R}{R}"});
}

// Each pass begins with an empty console line, also when the bulletin is
// switched off (then only the plain pass's line is shown).
TEST_F(RankingBulletins, ConsoleLines) {
  SetUsers({});
  WriteCallers();
  EXPECT_EQ(b.log.lines,
            (std::vector<std::string>{"", "Updating the Mono Bulletin CALLERS.BBS", "", "", "Updating the Color Bulletin CALLERS.CLR"}));
  b.log.lines.clear();
  b.Name(kUpDownBull, "NONE");
  WriteUpDownBulletin(b.services, b.settings, TopUsers{}, 0, state);
  EXPECT_EQ(b.log.lines, (std::vector<std::string>{""}));
  EXPECT_FALSE(b.Has("NONE.BBS"));
}

}  // namespace
}  // namespace kalo
