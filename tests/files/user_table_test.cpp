// KALOUSER.LOG: loading the user table and saving the ranking by calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "files/user_file.h"
#include "model/user_ranking.h"
#include "testing/memory_file_system.h"
#include "text/basic_text.h"
#include "text/coding.h"

namespace kalo {
namespace {

struct UserRun {
  MemoryFileSystem fs;
  UserTable users;
  void Load() { users = LoadUserTable(fs); }
  void Rank(UserRanking ranking) { RankUsers(users, ranking, [] {}); }
};

// A user of `calls` calls and `minutes` on line, with other counts made
// from them so that a record that lands in the wrong place shows.
UserRecord User(const std::string& name, int calls, float minutes = 0) {
  UserRecord r{};
  SetTextField(r.userName, name);
  r.calls = static_cast<int16_t>(calls);
  r.minutesOnline = minutes;
  r.messagesLeft = static_cast<int16_t>(calls * 2);
  r.extensionsUsed = static_cast<int16_t>(calls + 1);
  return r;
}

std::string Name(const UserRecord& r) { return TrimBlanks(FieldText(r.userName)); }

std::string FileOf(const std::vector<UserRecord>& users) { return testing::UserBytes(users); }

TEST(Users, LoadRankAndSaveByCalls) {
  UserRun r;
  const std::vector<UserRecord> users = {User("ALICE", 2), User("BOB", 5), User("CAROL", 2),
                                         User("DAVE", 5)};
  const std::string partial(17, 'z');
  r.fs.SetFile("KALOUSER.LOG", FileOf(users) + partial);
  r.Load();
  EXPECT_EQ(r.users.userCount(), 4);
  EXPECT_EQ(r.users.slots.size(), 5u);
  r.Rank(UserRanking::Calls);
  SaveUserTable(r.fs, r.users);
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
    users.push_back(User("USER" + std::to_string(k), (k * 7919) % 3000 - 1500, static_cast<float>(k) / 4));
  }
  const std::string partial(49, 'z');
  r.fs.SetFile("KALOUSER.LOG", FileOf(users) + partial);
  r.Load();
  ASSERT_EQ(r.users.userCount(), 3000);
  EXPECT_EQ(Name(r.users.slots[1311]), "USER1310");
  EXPECT_EQ(r.users.slots[3000].minutesOnline, 749.75f);
  r.Rank(UserRanking::Calls);
  SaveUserTable(r.fs, r.users);
  // The calls are all different: the ranking is the order of the calls.
  std::vector<UserRecord> ranked = users;
  std::sort(ranked.begin(), ranked.end(),
            [](const UserRecord& a, const UserRecord& b) { return a.calls > b.calls; });
  EXPECT_EQ(*r.fs.Find("KALOUSER.LOG"), FileOf(ranked) + partial);
}

TEST(Users, NoUsersAnEmptyFile) {
  UserRun r;
  r.Load();
  ASSERT_NE(r.fs.Find("KALOUSER.LOG"), nullptr);  // created empty
  EXPECT_EQ(r.users.userCount(), 0);
  r.Rank(UserRanking::Calls);
  SaveUserTable(r.fs, r.users);
  EXPECT_EQ(*r.fs.Find("KALOUSER.LOG"), "");
}

}  // namespace
}  // namespace kalo
