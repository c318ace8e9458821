// KALOUSER.LOG: one 50-byte record per user of the month.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/large_memory.h"

namespace kalo {

struct UserRecord {
  char userName[30];
  int16_t calls;
  float minutesOnline;
  int16_t filesUploaded;
  int16_t filesDownloaded;
  int16_t messagesLeft;
  int16_t doorBulletinsRead;
  int16_t mainBulletinsRead;
  int16_t doorsEntered;
  int16_t extensionsUsed;
};
constexpr size_t kUserRecordSize = 50;
// Adds a call's counts to a user's totals (the name stays).
void AddCall(UserRecord& totals, const UserRecord& call);
std::string EncodeUserRecord(const UserRecord& r);
// Writes the record's 50 bytes at `out`.
void EncodeUserRecord(const UserRecord& r, char* out);
// The records' bytes, one after the other.
template <typename Records>
std::string EncodeUserRecords(const Records& records, size_t count) {
  std::string bytes(count * kUserRecordSize, '\0');
  for (size_t i = 0; i < count; ++i) EncodeUserRecord(records[i], bytes.data() + i * kUserRecordSize);
  return bytes;
}
UserRecord DecodeUserRecord(const char* bytes);

// 32 bytes in memory: userName 30, count int16.
struct TopUserEntry {
  char userName[30];
  int16_t count;
};

struct UserTables {
  // Slots 0 to userCount; slot 0 unused. A month's users take a megabyte
  // and more, hence the large-table memory.
  std::vector<UserRecord, LargeAllocator<UserRecord>> table;
  int userCount = 0;
  int sortMode = 0;               // the mode of the last RankUsers
  TopUserEntry top[21] = {};      // slots 1 to 10 uploaders, 11 to 20 downloaders
};

}  // namespace kalo
