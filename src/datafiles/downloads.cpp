#include "datafiles/downloads.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "datafiles/rank_sort.h"
#include "driver/run.h"
#include "platform/number_text.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace kalo {

namespace {

const char* const kMonthLog = "KALODN01.LOG";
const char* const kLastMonthLog = "KALODN02.LOG";
const char* const kMonthBeforeLastLog = "KALODN03.LOG";
const char* const kTopThousandLog = "KALODN1K.LOG";

auto TimesDownloaded = [](const DownloadEntry& e) { return e.timesDownloaded; };

std::string NameText(const DownloadEntry& e) { return std::string(e.fileName, sizeof e.fileName); }

// Records 1 to 20 of a download log into slots 1 to 20 (empty entries
// where the file has fewer records).
template <typename Slots>
void LoadTopTwenty(Run& run, const char* path, Slots& slots) {
  RecordFile file(run.fs, path, kDownloadEntrySize);
  char bytes[kDownloadEntrySize];
  for (int i = 1; i <= 20; ++i) {
    file.ReadInto(static_cast<uint64_t>(i), bytes);
    slots[static_cast<size_t>(i)] = DecodeDownloadEntry(bytes);
  }
  file.Close();
}

void SortTable(Run& run) {
  DownloadTables& d = run.downloads;
  RankSort(run.console, d.table, 1, d.downloadCount, TimesDownloaded);
}

}  // namespace

void SaveMonthDownloads(Run& run) {
  Console& con = run.console;
  DownloadTables& d = run.downloads;
  con.PrintLine(NumberText(static_cast<float>(d.downloadCount)) + "  Files To Sort!");
  SortTable(run);

  {
    std::string records;
    uint64_t written = 0;
    for (int i = 1; i <= d.downloadCount; ++i) {
      const DownloadEntry& e = d.table[static_cast<size_t>(i)];
      if (e.timesDownloaded > 0) {
        records += EncodeDownloadEntry(e);
        ++written;
      }
    }
    uint64_t before;
    {
      RecordFile month(run.fs, kMonthLog, kDownloadEntrySize);
      before = month.Count();
      month.Close();
    }
    // The file is replaced whole, so that a failure half way never leaves
    // some files twice and others lost. A count that wrapped below 1 is no
    // longer saved: the records after the ones written would otherwise
    // come back next run, so then the file ends with them.
    if (before > written) {
      ReplaceFileWhole(run.fs, kMonthLog, records);
    } else {
      OverwriteRecordsWhole(run.fs, kMonthLog, records, kDownloadEntrySize);
    }
  }

  LoadTopTwenty(run, kMonthBeforeLastLog, d.monthBeforeLastTop);
  LoadTopTwenty(run, kLastMonthLog, d.lastMonthTop);
  LoadTopTwenty(run, kMonthLog, d.table);
}

void UpdateTopThousand(Run& run) {
  Console& con = run.console;
  DownloadTables& d = run.downloads;
  char bytes[kDownloadEntrySize];

  // 1. The threshold: the last count of a full list, else 1.
  float threshold = 1;
  {
    RecordFile top(run.fs, kTopThousandLog, kDownloadEntrySize);
    uint64_t n = top.Count();
    if (n >= static_cast<uint64_t>(kTableCapacity)) {
      top.ReadInto(n, bytes);
      threshold = DecodeDownloadEntry(bytes).timesDownloaded;
      if (threshold < 1) threshold = 1;
    }
    top.Close();
  }

  // 2. The list down to its first entry not above the threshold.
  {
    RecordFile top(run.fs, kTopThousandLog, kDownloadEntrySize);
    uint64_t n = top.Count();
    int loaded = 0;
    while (static_cast<uint64_t>(loaded) < n && loaded < kTableCapacity) {
      ++loaded;
      top.ReadInto(static_cast<uint64_t>(loaded), bytes);
      d.table[static_cast<size_t>(loaded)] = DecodeDownloadEntry(bytes);
      con.Dot();
      if (!(d.table[static_cast<size_t>(loaded)].timesDownloaded > threshold)) break;
    }
    d.downloadCount = loaded;
    top.Close();
  }

  // 3. Last month's files above the threshold join the list.
  {
    RecordFile last(run.fs, kLastMonthLog, kDownloadEntrySize);
    uint64_t n = last.Count();
    for (uint64_t k = 1; k <= n; ++k) {
      last.ReadInto(k, bytes);
      DownloadEntry s = DecodeDownloadEntry(bytes);
      // The file is sorted: no later record is above the threshold.
      if (!(s.timesDownloaded > threshold)) break;

      int found = 0;
      for (int r = 1; r <= d.downloadCount; ++r) {
        if (std::memcmp(d.table[static_cast<size_t>(r)].fileName, s.fileName, 12) == 0) {
          found = r;
          break;
        }
      }
      if (found > 0) {
        DownloadEntry& e = d.table[static_cast<size_t>(found)];
        e.timesDownloaded = AddInt16(e.timesDownloaded, s.timesDownloaded);
        if (e.timesDownloaded < 1) break;  // the count wrapped
        con.PrintLine(NameText(s) + " Found at Record " + NumberText(static_cast<float>(found)) +
                      " .");
        continue;
      }

      int slot = 0;
      if (d.downloadCount < kTableCapacity) {
        slot = ++d.downloadCount;
      } else {
        // A full list: the new file takes the place of the entry with the
        // smallest count (the first such slot) when it was downloaded more.
        int smallest = 1;
        for (int r = 2; r <= d.downloadCount; ++r) {
          if (d.table[static_cast<size_t>(r)].timesDownloaded <
              d.table[static_cast<size_t>(smallest)].timesDownloaded) {
            smallest = r;
          }
        }
        if (s.timesDownloaded <= d.table[static_cast<size_t>(smallest)].timesDownloaded) continue;
        slot = smallest;
      }
      d.table[static_cast<size_t>(slot)] = s;
      con.PrintLine(">" + NameText(s) + " Added as Record " + NumberText(static_cast<float>(slot)) +
                    " .");
    }
    last.Close();
  }

  // 4. and 5.
  con.PrintLine();
  con.PrintLine("Sorting Top 1000 list");
  con.PrintLine(NumberText(static_cast<float>(d.downloadCount)) + "  Files To Sort!");
  SortTable(run);

  // 6. and 7. The list written whole; the slots saved are emptied.
  con.PrintLine();
  con.PrintLine(std::string("Saving ") + kTopThousandLog);
  std::string list;
  for (int i = 1; i <= d.downloadCount; ++i) {
    con.Dot();
    DownloadEntry& e = d.table[static_cast<size_t>(i)];
    if (e.timesDownloaded > 0) {
      list += EncodeDownloadEntry(e);
      std::memset(e.fileName, ' ', sizeof e.fileName);
      e.timesDownloaded = 0;
    }
  }
  ReplaceFileWhole(run.fs, kTopThousandLog, list);
}

}  // namespace kalo
