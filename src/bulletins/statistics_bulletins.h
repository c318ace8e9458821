// The statistics bulletins: overall statistics, usage by hour, speed and
// weekday, new users, door usage and the two bulletins-read bulletins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bulletins/writer.h"
#include "files/operator_lists.h"
#include "model/month_state.h"
#include "model/run_date.h"
#include "model/settings.h"
#include "model/tables.h"

namespace kalo {

// The month's callers and new users, ANSI and plain callers as bars, and
// the table of event counts. Not written when no call was counted.
void WriteOverallStatistics(BulletinServices& services, const Settings& settings, const MonthlyState& state);

// The days the usage bulletin's daily average divides by: today's day of
// the month (at least 1); on the run that finished a month (`finished`, 1
// to 12), the days of that month, whose two-digit year takes the century
// of today's year.
int AverageDays(const RunDate& today, const FinishedMonth* finished);

// The calls by hour of the day, by connect speed and by day of the week,
// with the daily average over `averageDays`, which is also kept in
// WeekdayCalls slot 0. `today` gives the century of two-digit years.
void WriteUsageBulletin(BulletinServices& services, const Settings& settings, MonthlyState& state,
                        const RunDate& today, int averageDays);

// The month's new users, from the lines of KALONEWU.LST. Not written when
// the month has no new user.
void WriteNewUsersBulletin(BulletinServices& services, const Settings& settings, const MonthlyState& state,
                           const NewUserList& newUserList);

// The doors, most entered first, from slots 1 to `records` of the ranked
// door table (`records` is the length of KALODOOR.LOG).
void WriteDoorUsage(BulletinServices& services, const Settings& settings, const DoorTable& doors, uint64_t records);

// Ranks the bulletin table for one kind, most read first, with the sort's
// progress on the console.
void RankBulletinsForReading(Console& console, BulletinTable& bulletins, BulletinKind kind);
// The main or door bulletins, most read first, from slots 1 to `records` of
// the ranked table (`records` is the length of KALOBULL.LOG).
void WriteBulletinsRead(BulletinServices& services, const Settings& settings, const BulletinTable& bulletins,
                        BulletinKind kind, uint64_t records);

}  // namespace kalo
