#include "model/user_ranking.h"

#include "model/rank_sort.h"

namespace kalo {

void RankUsers(UserTable& users, UserRanking ranking, const std::function<void()>& tick) {
  // With no users there is nothing to rank (and no slot 1 to look at).
  if (users.userCount() < 1) return;
  // Ranked by one field of the record, highest first.
  auto by = [&](auto field) {
    RankSort(users.slots, 1, users.userCount(), [field](const UserRecord& r) { return r.*field; }, tick);
  };
  switch (ranking) {
    case UserRanking::Calls:
      return by(&UserRecord::calls);
    case UserRanking::Hours:
      return by(&UserRecord::minutesOnline);
    case UserRanking::Uploads:
      return by(&UserRecord::filesUploaded);
    case UserRanking::Downloads:
      return by(&UserRecord::filesDownloaded);
    case UserRanking::DoorUses:
      return by(&UserRecord::doorsEntered);
  }
}

}  // namespace kalo
