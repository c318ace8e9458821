/*
 * Each function here accepts the run and returns at once, writing no bulletin and leaving the run
 * unchanged.
 */
#include "bulletins/statistics_bulletins.h"

#include "driver/run.h"

namespace kalo {

// Not built yet.
void WriteOverallStatistics(Run&) {}
void WriteUsageBulletin(Run&) {}
void WriteNewUsersBulletin(Run&) {}
void WriteDoorUsage(Run&) {}
void WriteBulletinsRead(Run&, int) {}

}  // namespace kalo
