// The download bulletins: the most popular files of this month and the two
// before it, and the all-time top downloads.
#pragma once

#include <vector>

#include "bulletins/writer.h"
#include "files/download_logs.h"
#include "model/settings.h"

namespace kalo {

// Three columns of the top 20 files: the month before last, last month and
// this month, headed by the names of `thisMonth` and the two months before
// it.
void WriteMostPopularFiles(BulletinServices& services, const Settings& settings, const MonthTops& tops,
                           int thisMonth);

// The top list in three columns.
void WriteTopDownloads(BulletinServices& services, const Settings& settings, const std::vector<DownloadEntry>& top);

}  // namespace kalo
