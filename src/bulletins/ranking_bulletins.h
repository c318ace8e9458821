// The user ranking bulletins: the month's callers, the top users by hours
// online and by door use, and the top uploaders and downloaders.
#pragma once

#include "bulletins/writer.h"
#include "model/month_state.h"
#include "model/settings.h"
#include "model/top_users.h"
#include "model/user_ranking.h"
#include "model/user_record.h"

namespace kalo {

// Every user of the table in its order, with all their totals.
void WriteCallersBulletin(BulletinServices& services, const Settings& settings, const UserTable& users,
                          const MonthlyState& state);

// The first 20 users of the table ranked by hours online
// (UserRanking::Hours) or by door use (UserRanking::DoorUses), with bars.
void WriteTopUsers(BulletinServices& services, const Settings& settings, const UserTable& users,
                   UserRanking ranking, const MonthlyState& state);

// The top ten uploaders and downloaders (as many as the month has users).
void WriteUpDownBulletin(BulletinServices& services, const Settings& settings, const TopUsers& top, int userCount,
                         const MonthlyState& state);

}  // namespace kalo
