// The month's download counts (KALODN01.LOG) and the all-time top-1000
// list (KALODN1K.LOG).
#pragma once

namespace kalo {
struct Run;
void SaveMonthDownloads(Run& run);
void UpdateTopThousand(Run& run);
}  // namespace kalo
