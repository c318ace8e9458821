// The history bulletin: the board's last twelve finished months, newest
// first, with their totals and averages.
#pragma once

#include <vector>

#include "bulletins/writer.h"
#include "files/history_file.h"
#include "model/settings.h"

namespace kalo {

// True when the configuration names the history bulletin (HISTORY_BULL).
bool HistoryBulletinWanted(const Settings& settings);

// Writes the HISTORY_BULL pair from the months of KALOHIST.CSV (in the
// file's order): the twelve latest, newest first, each with its calls as a
// bar scaled to the largest, its new users, hours on line, downloads and
// uploads; then a rule, the totals and the averages of those months.
void WriteHistoryBulletin(BulletinServices& services, const Settings& settings,
                          const std::vector<MonthFigures>& history);

}  // namespace kalo
