// The download logs: KALODN01.LOG (this month's download counts),
// KALODN02.LOG and KALODN03.LOG (the two months before) and KALODN1K.LOG
// (the all-time top 1000), all of fixed 14-byte records (fileName 12,
// timesDownloaded int16).
#pragma once

#include <string>
#include <vector>

#include "model/download_table.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace kalo {

constexpr size_t kDownloadRecordSize = 14;

// A file's download record, and back.
std::string EncodeDownloadRecord(const DownloadEntry& e);
DownloadEntry DecodeDownloadRecord(const char* bytes);

// Fills the table from KALODN01.LOG (created empty when missing), slots 1
// onward up to slot 1000; downloadCount is the count loaded + 1, at most
// 1000.
void LoadMonthDownloads(FileSystem& fs, DownloadTable& table);

// Ranks the table and saves it to KALODN01.LOG: every file downloaded,
// most downloaded first. Shows the count of files to sort and the sort's
// progress.
void SaveMonthDownloads(FileSystem& fs, Console& console, DownloadTable& table);

// Records 1 to 20 of the three monthly logs (slot 0 unused; empty entries
// where a log has fewer).
struct MonthTops {
  DownloadEntry thisMonth[21] = {};
  DownloadEntry lastMonth[21] = {};
  DownloadEntry monthBeforeLast[21] = {};
};
MonthTops LoadMonthTops(FileSystem& fs);

// At a month change: last month's files (KALODN02.LOG, as the month end
// will name the finished month) that were downloaded more than the top
// 1000 list's last entry join KALODN1K.LOG, which is ranked and written
// whole. Shows what it finds and adds.
void UpdateTopThousand(FileSystem& fs, Console& console);

// KALODN1K.LOG, up to its 1000th record.
std::vector<DownloadEntry> LoadTopThousand(FileSystem& fs);

// The month end: the download logs move one month down the line.
// KALODN03.LOG, the oldest month, is deleted, KALODN02.LOG becomes
// KALODN03.LOG and KALODN01.LOG KALODN02.LOG (the next run starts a new
// KALODN01.LOG). Returns the name of the file deleted, for the notice.
std::string AgeDownloadLogs(FileSystem& fs);

}  // namespace kalo
