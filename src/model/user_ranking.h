// The rankings of the month's users: the user table sorted by one of five
// counts, highest first, with the one sorting procedure.
#pragma once

#include <functional>

#include "model/user_record.h"

namespace kalo {

// What the users are ranked by.
enum class UserRanking { Calls = 1, Hours = 2, Uploads = 3, Downloads = 4, DoorUses = 5 };

// Sorts slots 1 to userCount by `ranking`, highest first; `tick` is called
// once per range sorted (the sort's progress: one "." each). A table with
// no users is left alone, without a tick.
void RankUsers(UserTable& users, UserRanking ranking, const std::function<void()>& tick);

}  // namespace kalo
