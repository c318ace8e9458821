#include "datafiles/users.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "datafiles/rank_sort.h"
#include "driver/run.h"
#include "platform/coding.h"
#include "platform/record_file.h"

namespace kalo {

namespace {

const char* const kUserFile = "KALOUSER.LOG";

// Slots 1 to 10 (uploaders) or 11 to 20 (downloaders) of the top-user table
// from the first ten users of the current ranking. Only users with a count
// above 0 are named; the others leave a blank name and 0. Slots past the
// number of users keep what they held.
template <typename CountOf>
void FillTop(Run& run, int firstSlot, CountOf countOf) {
  UserTables& u = run.users;
  const int last = std::min(10, u.userCount);
  for (int k = 1; k <= last; ++k) {
    TopUserEntry& top = u.top[firstSlot + k - 1];
    const UserRecord& user = u.table[static_cast<size_t>(k)];
    SetTextField(top.userName, "");
    top.count = 0;
    if (countOf(user) > 0) {
      std::memcpy(top.userName, user.userName, sizeof top.userName);
      top.count = countOf(user);
    }
  }
}

}  // namespace

void LoadUserTable(Run& run) {
  UserTables& u = run.users;
  RecordFile file(run.fs, kUserFile, kUserRecordSize);
  const uint64_t count = file.Count();
  // Each record is decoded into its slot as its piece of the file comes in:
  // no copy of the whole file, and no slot written twice.
  u.table.clear();
  u.table.reserve(static_cast<size_t>(count) + 1);
  u.table.emplace_back();
  file.ReadPieces(1, count, [&u](const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) u.table.push_back(DecodeUserRecord(bytes + i * kUserRecordSize));
  });
  file.Close();
  u.userCount = static_cast<int>(count);
}

void RankUsers(Run& run, int mode) {
  UserTables& u = run.users;
  u.sortMode = mode;
  // With no users there is nothing to rank (and no slot 1 to look at).
  if (u.userCount < 1) return;
  auto sort = [&](auto keyOf) { RankSort(run.console, u.table, 1, u.userCount, keyOf); };
  switch (mode) {
    case 1:
      sort([](const UserRecord& r) { return r.calls; });
      break;
    case 2:
      sort([](const UserRecord& r) { return r.minutesOnline; });
      break;
    case 3:
      sort([](const UserRecord& r) { return r.filesUploaded; });
      break;
    case 4:
      sort([](const UserRecord& r) { return r.filesDownloaded; });
      break;
    case 5:
      sort([](const UserRecord& r) { return r.doorsEntered; });
      break;
    default:
      break;
  }
}

// The ranking goes back over the file record for record: the file keeps its
// length (a trailing partial record stays), only the order changes. The
// file is replaced whole, so that a failure half way never leaves some
// users twice and others lost.
void SaveUserTable(Run& run) {
  UserTables& u = run.users;
  uint64_t count;
  {
    RecordFile file(run.fs, kUserFile, kUserRecordSize);
    count = std::min<uint64_t>(file.Count(), static_cast<uint64_t>(u.userCount));
    file.Close();
  }
  const UserRecord* slots = u.table.data() + 1;
  OverwriteRecordsWhole(run.fs, kUserFile, count, kUserRecordSize,
                        [slots](uint64_t n, size_t records, char* out) {
                          for (size_t i = 0; i < records; ++i) {
                            EncodeUserRecord(slots[n + i], out + i * kUserRecordSize);
                          }
                        });
}

void FillTopUploaders(Run& run) {
  FillTop(run, 1, [](const UserRecord& r) { return r.filesUploaded; });
}

void FillTopDownloaders(Run& run) {
  FillTop(run, 11, [](const UserRecord& r) { return r.filesDownloaded; });
}

}  // namespace kalo
