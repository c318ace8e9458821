#include "model/user_ranking.h"

#include "model/rank_sort.h"

namespace kalo {

void RankUsers(UserTable& users, UserRanking ranking, const std::function<void()>& tick) {
  // With no users there is nothing to rank (and no slot 1 to look at).
  if (users.userCount() < 1) return;
  auto sort = [&](auto keyOf) { RankSort(users.slots, 1, users.userCount(), keyOf, tick); };
  switch (ranking) {
    case UserRanking::Calls:
      sort([](const UserRecord& r) { return r.calls; });
      break;
    case UserRanking::Hours:
      sort([](const UserRecord& r) { return r.minutesOnline; });
      break;
    case UserRanking::Uploads:
      sort([](const UserRecord& r) { return r.filesUploaded; });
      break;
    case UserRanking::Downloads:
      sort([](const UserRecord& r) { return r.filesDownloaded; });
      break;
    case UserRanking::DoorUses:
      sort([](const UserRecord& r) { return r.doorsEntered; });
      break;
  }
}

}  // namespace kalo
