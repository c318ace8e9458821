// The month's user totals held in memory must leave KALOUSER.LOG exactly as
// merging each call into the file (first record of the name, else a new
// record at the end) would have left it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "file_bytes.h"
#include "files/user_totals.h"
#include "testing/memory_file_system.h"
#include "text/coding.h"

namespace kalo {
namespace {

void MergeOneByOne(std::vector<UserRecord>& file, const UserRecord& call) {
  for (UserRecord& r : file) {
    if (std::memcmp(r.userName, call.userName, sizeof r.userName) != 0) continue;
    AddCall(r, call);
    return;
  }
  file.push_back(call);
}

TEST(UserTotals, EndsAsMergingCallByCallIntoTheFile) {
  uint32_t seed = 99;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // Few names against many calls: the same caller again within a few calls,
  // new names found again straight after they were added; and enough names
  // in one round that the table must grow. Merged as the calls come and on
  // a thread of their own (more calls than one batch, the last one short).
  for (auto [merging, names] : {std::pair{UserTotals::Merging::AsCallsCome, 3u}, {UserTotals::Merging::AsCallsCome, 12u},
                                 {UserTotals::Merging::AsCallsCome, 1500u}, {UserTotals::Merging::OnItsOwnThread, 3u},
                                 {UserTotals::Merging::OnItsOwnThread, 1500u}}) {
    std::vector<UserRecord> expected;
    auto call = [&] {
      UserRecord r{};
      SetTextField(r.userName, "CALLER " + std::to_string(next(names)));
      r.calls = 1;
      r.minutesOnline = static_cast<float>(next(60));
      r.filesDownloaded = static_cast<int16_t>(next(3));
      r.doorsEntered = static_cast<int16_t>(next(2));
      return r;
    };
    // The file holds some of the names already, one of them twice.
    for (int i = 0; i < 4; ++i) expected.push_back(call());
    expected.push_back(expected[1]);
    std::string before;
    for (const UserRecord& r : expected) before += testing::UserBytes(r);

    MemoryFileSystem fs;
    fs.SetFile("KALOUSER.LOG", before);
    UserTotals totals(fs, merging);
    for (int i = 0; i < 5000; ++i) {
      UserRecord c = call();
      totals.Merge(c);
      MergeOneByOne(expected, c);
    }
    totals.Save();
    std::string after;
    for (const UserRecord& r : expected) after += testing::UserBytes(r);
    ASSERT_NE(fs.Find("KALOUSER.LOG"), nullptr);
    EXPECT_EQ(*fs.Find("KALOUSER.LOG"), after) << names << " names, merging " << static_cast<int>(merging);
  }
}

TEST(UserTotals, ARunThatStopsBeforeSavingLeavesTheFileAsItWas) {
  MemoryFileSystem fs;
  UserRecord before{};
  SetTextField(before.userName, "AMY ASH");
  before.calls = 3;
  fs.SetFile("KALOUSER.LOG", testing::UserBytes(before));
  for (auto merging : {UserTotals::Merging::AsCallsCome, UserTotals::Merging::OnItsOwnThread}) {
    UserTotals totals(fs, merging);
    for (int i = 0; i < 5000; ++i) totals.Merge(before);
  }  // dropped without Save, as when the scan stops with an error
  EXPECT_EQ(*fs.Find("KALOUSER.LOG"), testing::UserBytes(before));
}

}  // namespace
}  // namespace kalo
