// The rankings of the month's users, the top-user table, and the ranking
// sort whose order of ties shows in every ranking.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/rank_sort.h"
#include "model/top_users.h"
#include "model/user_ranking.h"
#include "text/basic_text.h"
#include "text/coding.h"

namespace kalo {
namespace {

// A table of users as loaded, and the ranges the sorts went through.
struct UserRun {
  UserTable users;
  int dots = 0;
  // The records go in behind the entry that a fresh table already holds, so the first one loaded
  // becomes slot 1, where Names starts reading.
  void Load(const std::vector<UserRecord>& records) { users.slots.insert(users.slots.end(), records.begin(), records.end()); }
  // The callback adds one to dots, which nothing resets, so a second ranking in the same run
  // counts on from the first.
  void Rank(UserRanking ranking) { RankUsers(users, ranking, [this] { ++dots; }); }
  int Dots() const { return dots; }
};

// The order matters: EachRankingRanksByItsField pairs entry k with row k of its expected names.
constexpr UserRanking kRankings[] = {UserRanking::Calls, UserRanking::Hours, UserRanking::Uploads,
                                     UserRanking::Downloads, UserRanking::DoorUses};

UserRecord User(const std::string& name, int calls, float minutes = 0, int up = 0, int down = 0,
                int doors = 0) {
  UserRecord r{};
  SetTextField(r.userName, name);
  r.calls = static_cast<int16_t>(calls);
  r.minutesOnline = minutes;
  r.filesUploaded = static_cast<int16_t>(up);
  r.filesDownloaded = static_cast<int16_t>(down);
  r.doorsEntered = static_cast<int16_t>(doors);
  r.messagesLeft = static_cast<int16_t>(calls * 2);
  return r;
}

std::string Name(const UserRecord& r) { return TrimBlanks(FieldText(r.userName)); }

std::vector<std::string> Names(const UserTable& u) {
  std::vector<std::string> names;
  for (int k = 1; k <= u.userCount(); ++k) names.push_back(Name(u.slots[static_cast<size_t>(k)]));
  return names;
}

TEST(RankSort, TiesComeOutInTheOrderOfThePartitioning) {
  struct Case {
    std::vector<int> keys;  // slots 1 on, named A, B, C ...
    std::string order;
    int dots;
  };
  // Keys come out highest first, and equal keys change places when both scans stop on them. With
  // {2, 5, 2, 5} the pivot is slot 2's 5, and A and D are exchanged, giving D B C A. The range 3-4
  // that remains holds two 2s, which are exchanged as well, giving D B A C after two ranges.
  const std::vector<Case> cases = {
      {{5, 3, 5, 3}, "CADB", 3},  // ranges 1-4, 1-3, 1-2
      {{1, 2, 3}, "CBA", 1},
      {{7}, "A", 1},
      {{2, 5, 2, 5}, "DBAC", 2},
      {{4, 4, 4}, "CBA", 1},
  };
  for (const Case& c : cases) {
    UserRun r;
    // The one blank record takes slot 0, so keys[k] lands in slot k + 1 and the sorted range runs
    // from 1 to keys.size(), both ends included.
    std::vector<UserRecord> table(1);
    for (size_t k = 0; k < c.keys.size(); ++k) {
      table.push_back(User(std::string(1, static_cast<char>('A' + k)), c.keys[k]));
    }
    RankSort(table, 1, static_cast<int>(c.keys.size()), [](const UserRecord& u) { return u.calls; },
             [&r] { ++r.dots; });
    std::string order;
    for (size_t k = 1; k < table.size(); ++k) order += Name(table[k]);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(r.Dots(), c.dots) << c.order;
  }
}

// The sort as it reads, exchanging whole entries: what the sort over
// (key, slot) places must order exactly alike.
template <typename Table, typename KeyOf, typename Tick>
void RankSortExchangingEntries(Table& table, int lo, int hi, KeyOf keyOf, Tick tick) {
  std::vector<std::pair<int, int>> ranges{{lo, hi}};
  while (!ranges.empty()) {
    auto [l, h] = ranges.back();
    ranges.pop_back();
    // The tick comes before the test for an empty range, so a call with lo > hi still counts one.
    tick();
    if (l > h) continue;
    // The middle is rounded down, so slots 1-4 take slot 2. The key is kept by value because the
    // exchanges below may move the entry it came from.
    const double pivot = static_cast<double>(keyOf(table[static_cast<size_t>((l + h) / 2)]));
    int i = l, j = h;
    // Both scans stop at a key equal to the pivot, which turns ties round: A B C with equal keys
    // become C B A. When i and j meet, the entry is exchanged with itself so that both indexes
    // step past each other and the loop ends.
    do {
      while (i < h && static_cast<double>(keyOf(table[static_cast<size_t>(i)])) > pivot) ++i;
      while (j > l && static_cast<double>(keyOf(table[static_cast<size_t>(j)])) < pivot) --j;
      if (i <= j) std::swap(table[static_cast<size_t>(i++)], table[static_cast<size_t>(j--)]);
    } while (i <= j);
    // A part of a single slot is not pushed and so costs no tick. The left part is pushed last and
    // therefore taken up first.
    if (i < h) ranges.push_back({i, h});
    if (l < j) ranges.push_back({l, j});
  }
}

TEST(RankSort, OrdersAsExchangingWholeEntriesDoes) {
  // Tables of many ties (few distinct counts, whole and half minutes, a
  // NaN among the minutes), sorted whole and in part, by a 16-bit count
  // and by the minutes.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const int n = static_cast<int>(random() % 200);
    const int distinct = 1 + static_cast<int>(random() % 12);
    std::vector<UserRecord> table(1);
    for (int k = 0; k < n; ++k) {
      // Each name is unique within the table, so comparing names shows how tied entries were
      // ordered. The counts start at -2, which brings in negative keys.
      UserRecord u = User("U" + std::to_string(k), static_cast<int>(random() % distinct) - 2,
                          static_cast<float>(random() % distinct) / 2);
      if (random() % 50 == 0) u.minutesOnline = std::nanf("");
      table.push_back(u);
    }
    // Up to two slots at either end stay outside the range and must not move, which is why the
    // comparison below covers the whole table. Small tables also give empty ranges: n = 1 can lead
    // to lo = 3 and hi = -1.
    const int lo = n > 0 ? 1 + static_cast<int>(random() % 3) : 1;
    const int hi = n - static_cast<int>(random() % 3);
    // A failed ASSERT leaves only this lambda, so the check by minutes still runs after one by
    // calls has failed.
    auto check = [&](auto keyOf) {
      std::vector<UserRecord> sorted = table, twin = table;
      int dots = 0, twinDots = 0;
      RankSort(sorted, lo, hi, keyOf, [&dots] { ++dots; });
      RankSortExchangingEntries(twin, lo, hi, keyOf, [&twinDots] { ++twinDots; });
      ASSERT_EQ(dots, twinDots) << "round " << round;
      for (size_t k = 0; k < table.size(); ++k) ASSERT_EQ(Name(sorted[k]), Name(twin[k])) << "round " << round;
    };
    check([](const UserRecord& u) { return u.calls; });
    check([](const UserRecord& u) { return u.minutesOnline; });
  }
}

TEST(Users, EachRankingRanksByItsField) {
  // name, calls, minutes, uploads, downloads, doors
  const std::vector<UserRecord> users = {User("A", 1, 90.25f, 3, 0, 2), User("B", 3, 90.5f, 1, 7, 0),
                                         User("C", 2, 12, 0, 9, 5)};
  const std::vector<std::vector<std::string>> want = {
      {"B", "C", "A"}, {"B", "A", "C"}, {"A", "B", "C"}, {"C", "B", "A"}, {"C", "A", "B"}};
  for (size_t k = 0; k < std::size(kRankings); ++k) {
    // A fresh run makes each ranking start from A, B, C and not from the order the previous one
    // left.
    UserRun r;
    r.Load(users);
    r.Rank(kRankings[k]);
    EXPECT_EQ(Names(r.users), want[k]) << "ranking " << static_cast<int>(kRankings[k]);
  }
}

TEST(Users, NoUsersNothingRankedNoTopUser) {
  UserRun r;
  for (UserRanking ranking : kRankings) r.Rank(ranking);
  EXPECT_EQ(r.Dots(), 0);
  TopUsers top;
  FillTopUploaders(r.users, top);
  EXPECT_TRUE(FieldIsUnset(top.uploaders[0].userName));
}

TEST(Users, TopFillWithFewerThanTenUsers) {
  UserRun r;
  TopUsers top;
  // Old contents reveal which entries a fill writes. Four users change entries 0 to 3, where a
  // user with a count of zero leaves a blank name and 0, while entries 4 and 9 must still read OLD
  // and 99.
  for (int k = 0; k < 10; ++k) {
    for (TopUserEntry* e : {&top.uploaders[k], &top.downloaders[k]}) {
      SetTextField(e->userName, "OLD");
      e->count = 99;
    }
  }
  r.Load({User("ANN", 1, 0, 0, 2), User("BEN", 1, 0, 4, 0), User("CY", 1, 0, 0, 0), User("DEE", 1, 0, 1, 6)});
  // A fill takes the slots in their present order, so it has to follow its own ranking and come
  // before the next.
  r.Rank(UserRanking::Uploads);
  FillTopUploaders(r.users, top);
  r.Rank(UserRanking::Downloads);
  FillTopDownloaders(r.users, top);

  struct Want {
    const TopUserEntry& entry;
    std::string name;
    int count;
  };
  const Want want[] = {
      {top.uploaders[0], "BEN", 4},   {top.uploaders[1], "DEE", 1},   {top.uploaders[2], "", 0},
      {top.uploaders[3], "", 0},      {top.uploaders[4], "OLD", 99},  {top.uploaders[9], "OLD", 99},
      {top.downloaders[0], "DEE", 6}, {top.downloaders[1], "ANN", 2}, {top.downloaders[2], "", 0},
      {top.downloaders[3], "", 0},    {top.downloaders[4], "OLD", 99}, {top.downloaders[9], "OLD", 99},
  };
  int k = 0;
  for (const Want& w : want) {
    EXPECT_EQ(FieldText(w.entry.userName), PadOrCut(w.name, 30)) << k;
    EXPECT_EQ(w.entry.count, w.count) << k;
    ++k;
  }
}

TEST(Users, TopFillCopiesTheWholeNameAndStopsAtTen) {
  UserRun r;
  std::vector<UserRecord> users;
  // U1 has 19 uploads and U12 has 8. With the odd record's 50 in front, U9 with 11 takes the tenth
  // and last entry, and U10 to U12 drop out.
  for (int k = 1; k <= 12; ++k) users.push_back(User("U" + std::to_string(k), 1, 0, 20 - k));
  UserRecord odd = User("", 1, 0, 50);
  std::memcpy(odd.userName, "NUL\0INSIDE", 10);  // bytes past the text are kept as they are
  users.push_back(odd);
  r.Load(users);
  r.Rank(UserRanking::Uploads);
  TopUsers top;
  FillTopUploaders(r.users, top);
  EXPECT_EQ(FieldText(top.uploaders[0].userName), FieldText(odd.userName));
  EXPECT_EQ(top.uploaders[0].count, 50);
  EXPECT_EQ(TrimBlanks(FieldText(top.uploaders[9].userName)), "U9");
  EXPECT_EQ(top.uploaders[9].count, 11);
  EXPECT_TRUE(FieldIsUnset(top.downloaders[0].userName));
}

}  // namespace
}  // namespace kalo
