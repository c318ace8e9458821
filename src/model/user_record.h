// A user's totals of the month (the record of KALOUSER.LOG) and the user
// table the rankings are made from.
#pragma once

#include <cstdint>
#include <vector>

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

// Adds a call's counts to a user's totals (the name stays).
void AddCall(UserRecord& totals, const UserRecord& call);
// Sets every count to 0; the name stays.
void ClearCounts(UserRecord& record);

// The month's users, slots 1 to userCount (slot 0 unused).
struct UserTable {
  std::vector<UserRecord> slots{UserRecord{}};
  int userCount() const { return static_cast<int>(slots.size()) - 1; }
};

}  // namespace kalo
