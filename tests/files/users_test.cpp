// KALOUSER.LOG: loading, the five rankings, saving the ranking by calls,
// the top-user table, and the ranking sort whose order of ties shows in
// every ranking.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "datafiles/rank_sort.h"
#include "datafiles/users.h"
#include "driver/run.h"
#include "text/basic_text.h"
#include "text/coding.h"
#include "test_support.h"

namespace kalo {
namespace {

// Checks the user table from file to ranking and back. LoadUserTable reads KALOUSER.LOG into slots
// 1 on, RankUsers reorders them by one of five fields, and SaveUserTable or a top fill then takes
// them in ranked order, so a fill has to follow the ranking of its own field. RankSort is also
// tested alone, since the order it gives to ties reaches the saved file.
struct UserRun {
  MemoryFileSystem fs;
  Console console;
  FixedClock clock{"06-15-1993"};
  Random random{1};
  Run run{fs, console, clock, random};
  // The sort's dots start at column 1, so the cursor column less one counts them, as long as they
  // stay on one line.
  int Dots() const { return console.CursorColumn() - 1; }
};

UserRecord User(const std::string& name, int calls, float minutes = 0, int up = 0, int down = 0,
                int doors = 0) {
  UserRecord r{};
  SetTextField(r.userName, name);
  r.calls = static_cast<int16_t>(calls);
  r.minutesOnline = minutes;
  r.filesUploaded = static_cast<int16_t>(up);
  r.filesDownloaded = static_cast<int16_t>(down);
  r.doorsEntered = static_cast<int16_t>(doors);
  // No ranking uses this field, so a saved file that matches shows that whole records moved, not
  // just their keys.
  r.messagesLeft = static_cast<int16_t>(calls * 2);
  return r;
}

std::string Name(const UserRecord& r) { return TrimBlanks(FieldText(r.userName)); }

std::vector<std::string> Names(const UserTables& u) {
  std::vector<std::string> names;
  for (int k = 1; k <= u.userCount; ++k) names.push_back(Name(u.table[static_cast<size_t>(k)]));
  return names;
}

std::string FileOf(const std::vector<UserRecord>& users) {
  std::string bytes;
  for (const UserRecord& u : users) bytes += EncodeUserRecord(u);
  return bytes;
}

TEST(RankSort, TiesComeOutInTheOrderOfThePartitioning) {
  struct Case {
    std::vector<int> keys;  // slots 1 on, named A, B, C ...
    std::string order;
    int dots;
  };
  // Larger keys come first, and ties do not keep their order: 5, 3, 5, 3 gives C, A, D, B. Another
  // correct sort could fail here, because the order of ties and the number of dots are part of the
  // result.
  const std::vector<Case> cases = {
      {{5, 3, 5, 3}, "CADB", 3},  // ranges 1-4, 1-3, 1-2
      {{1, 2, 3}, "CBA", 1},
      {{7}, "A", 1},
      {{2, 5, 2, 5}, "DBAC", 2},
      {{4, 4, 4}, "CBA", 1},
  };
  for (const Case& c : cases) {
    UserRun r;
    // Slot 0 is a filler; the sort is given slots 1 to the number of keys.
    std::vector<UserRecord> table(1);
    for (size_t k = 0; k < c.keys.size(); ++k) {
      table.push_back(User(std::string(1, static_cast<char>('A' + k)), c.keys[k]));
    }
    RankSort(r.console, table, 1, static_cast<int>(c.keys.size()),
             [](const UserRecord& u) { return u.calls; });
    std::string order;
    for (size_t k = 1; k < table.size(); ++k) order += Name(table[k]);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(r.Dots(), c.dots) << c.order;
  }
}

TEST(Users, LoadRankAndSaveByCalls) {
  UserRun r;
  const std::vector<UserRecord> users = {User("ALICE", 2), User("BOB", 5), User("CAROL", 2),
                                         User("DAVE", 5)};
  const std::string partial(17, 'z');
  r.fs.SetFile("KALOUSER.LOG", FileOf(users) + partial);
  LoadUserTable(r.run);
  EXPECT_EQ(r.run.users.userCount, 4);
  EXPECT_EQ(r.run.users.table.size(), 5u);
  // Calls 2, 5, 2, 5 are the keys of the fourth RankSort case, D, B, A, C, hence users 3, 1, 0, 2
  // in the saved file.
  RankUsers(r.run, 1);
  EXPECT_EQ(r.run.users.sortMode, 1);
  SaveUserTable(r.run);
  // The same records, most calls first, ties as the sort leaves them; the
  // trailing partial record stays where it was.
  EXPECT_EQ(*r.fs.Find("KALOUSER.LOG"),
            FileOf({users[3], users[1], users[0], users[2]}) + partial);
}

// KALOUSER.LOG is read and written a piece at a time; a month of thousands
// of users spans several pieces, and every record must land in its slot
// and go back to its place in the ranking.
TEST(Users, ThousandsOfUsersLoadAndSaveAcrossPieces) {
  UserRun r;
  std::vector<UserRecord> users;
  for (int k = 0; k < 3000; ++k) {
    // 7919 and 3000 share no factor, so the remainders take each value from 0 to 2999 once and the
    // calls run from -1500 to 1499 without ties. Quarters are exact in a float: the last user has
    // 2999 / 4 = 749.75 minutes.
    users.push_back(User("USER" + std::to_string(k), (k * 7919) % 3000 - 1500, static_cast<float>(k) / 4));
  }
  const std::string partial(49, 'z');
  r.fs.SetFile("KALOUSER.LOG", FileOf(users) + partial);
  LoadUserTable(r.run);
  ASSERT_EQ(r.run.users.userCount, 3000);
  EXPECT_EQ(Name(r.run.users.table[1311]), "USER1310");
  EXPECT_EQ(r.run.users.table[3000].minutesOnline, 749.75f);
  RankUsers(r.run, 1);
  SaveUserTable(r.run);
  // The calls are all different: the ranking is the order of the calls.
  std::vector<UserRecord> ranked = users;
  std::sort(ranked.begin(), ranked.end(),
            [](const UserRecord& a, const UserRecord& b) { return a.calls > b.calls; });
  EXPECT_EQ(*r.fs.Find("KALOUSER.LOG"), FileOf(ranked) + partial);
}

TEST(Users, EachModeRanksByItsField) {
  // name, calls, minutes, uploads, downloads, doors
  const std::vector<UserRecord> users = {User("A", 1, 90.25f, 3, 0, 2), User("B", 3, 90.5f, 1, 7, 0),
                                         User("C", 2, 12, 0, 9, 5)};
  // The rows stand for calls, minutes, uploads, downloads and doors. All five orders differ, so
  // ranking by a wrong field shows. Minutes 90.5 and 90.25 would tie if cut to whole numbers.
  const std::vector<std::vector<std::string>> want = {
      {"B", "C", "A"}, {"B", "A", "C"}, {"A", "B", "C"}, {"C", "B", "A"}, {"C", "A", "B"}};
  for (int mode = 1; mode <= 5; ++mode) {
    UserRun r;
    r.fs.SetFile("KALOUSER.LOG", FileOf(users));
    LoadUserTable(r.run);
    RankUsers(r.run, mode);
    EXPECT_EQ(Names(r.run.users), want[static_cast<size_t>(mode - 1)]) << "mode " << mode;
    EXPECT_EQ(r.run.users.sortMode, mode);
  }
}

TEST(Users, NoUsersNothingSorted) {
  UserRun r;
  LoadUserTable(r.run);
  ASSERT_NE(r.fs.Find("KALOUSER.LOG"), nullptr);  // created empty
  EXPECT_EQ(r.run.users.userCount, 0);
  for (int mode = 1; mode <= 5; ++mode) RankUsers(r.run, mode);
  // An empty table prints no dot, though a single user prints one.
  EXPECT_EQ(r.Dots(), 0);
  SaveUserTable(r.run);
  FillTopUploaders(r.run);
  EXPECT_EQ(*r.fs.Find("KALOUSER.LOG"), "");
  EXPECT_TRUE(FieldIsUnset(r.run.users.top[1].userName));
}

TEST(Users, TopFillWithFewerThanTenUsers) {
  UserRun r;
  r.fs.SetFile("KALOUSER.LOG", FileOf({User("ANN", 1, 0, 0, 2), User("BEN", 1, 0, 4, 0),
                                       User("CY", 1, 0, 0, 0), User("DEE", 1, 0, 1, 6)}));
  UserTables& u = r.run.users;
  // The old entries show which slots a fill writes; loading the users leaves them alone.
  for (int k = 1; k <= 20; ++k) {
    SetTextField(u.top[k].userName, "OLD");
    u.top[k].count = 99;
  }
  LoadUserTable(r.run);
  RankUsers(r.run, 3);
  FillTopUploaders(r.run);
  RankUsers(r.run, 4);
  FillTopDownloaders(r.run);

  const std::string blank(30, ' ');
  struct Want {
    int slot;
    std::string name;
    int count;
  };
  // Uploaders go to slots 1 to 10, downloaders to 11 to 20. Four users write just the first four
  // slots of each half, and a count of 0 gives a blank name there.
  const std::vector<Want> want = {
      {1, "BEN", 4}, {2, "DEE", 1}, {3, "", 0},  {4, "", 0},  {5, "OLD", 99}, {10, "OLD", 99},
      {11, "DEE", 6}, {12, "ANN", 2}, {13, "", 0}, {14, "", 0}, {15, "OLD", 99}, {20, "OLD", 99},
  };
  for (const Want& w : want) {
    EXPECT_EQ(FieldText(u.top[w.slot].userName), PadOrCut(w.name, 30)) << w.slot;
    EXPECT_EQ(u.top[w.slot].count, w.count) << w.slot;
  }
}

TEST(Users, TopFillCopiesTheWholeNameAndStopsAtTen) {
  UserRun r;
  std::vector<UserRecord> users;
  // Uploads fall from 19 for U1 to 8 for U12. The odd user with 50 comes first, which puts U9 with
  // 11 in slot 10 and leaves U10 to U12 out.
  for (int k = 1; k <= 12; ++k) users.push_back(User("U" + std::to_string(k), 1, 0, 20 - k));
  UserRecord odd = User("", 1, 0, 50);
  // The length is given because a C string copy would stop at the NUL byte.
  std::memcpy(odd.userName, "NUL\0INSIDE", 10);  // bytes past the text are kept as they are
  users.push_back(odd);
  r.fs.SetFile("KALOUSER.LOG", FileOf(users));
  LoadUserTable(r.run);
  RankUsers(r.run, 3);
  FillTopUploaders(r.run);
  const UserTables& u = r.run.users;
  EXPECT_EQ(FieldText(u.top[1].userName), FieldText(odd.userName));
  EXPECT_EQ(u.top[1].count, 50);
  EXPECT_EQ(TrimBlanks(FieldText(u.top[10].userName)), "U9");
  EXPECT_EQ(u.top[10].count, 11);
  // Slot 11 is the first of the downloaders, so an eleventh uploader must not spill into it.
  EXPECT_TRUE(FieldIsUnset(u.top[11].userName));
}

}  // namespace
}  // namespace kalo
