/*
 * Copies the names and counts of the first ten user slots into the top-user table. It does no
 * sorting, so the users must already be ranked by the same count when either function is called.
 */
#include "model/top_users.h"

#include <algorithm>
#include <cstring>

#include "text/coding.h"

namespace kalo {

namespace {

template <typename CountOf>
void FillTop(const UserTable& users, TopUserEntry (&top)[10], CountOf countOf) {
  // With 3 users, only top[0] to top[2] are written.
  const int last = std::min(10, users.userCount());
  for (int k = 1; k <= last; ++k) {
    TopUserEntry& entry = top[k - 1];
    const UserRecord& user = users.slots[static_cast<size_t>(k)];
    SetTextField(entry.userName, "");
    entry.count = 0;
    if (countOf(user) > 0) {
      std::memcpy(entry.userName, user.userName, sizeof entry.userName);
      entry.count = countOf(user);
    }
  }
}

}  // namespace

void FillTopUploaders(const UserTable& users, TopUsers& top) {
  FillTop(users, top.uploaders, [](const UserRecord& r) { return r.filesUploaded; });
}

void FillTopDownloaders(const UserTable& users, TopUsers& top) {
  FillTop(users, top.downloaders, [](const UserRecord& r) { return r.filesDownloaded; });
}

}  // namespace kalo
