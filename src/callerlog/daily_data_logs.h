#pragma once

namespace kalo {
struct Run;
// Loads KALODOOR.LOG into the door table from slot 1 and KALODN01.LOG into
// the download table from slot 1; downloadCount = records loaded + 1.
void LoadDailyDataLogs(Run& run);
}  // namespace kalo
