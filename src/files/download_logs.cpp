#include "files/download_logs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/rank_sort.h"
#include "platform/file_commands.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "text/coding.h"
#include "text/number_text.h"

namespace kalo {

namespace {

const char* const kMonthLog = "KALODN01.LOG";
const char* const kLastMonthLog = "KALODN02.LOG";
const char* const kMonthBeforeLastLog = "KALODN03.LOG";
const char* const kTopThousandLog = "KALODN1K.LOG";

void EncodeDownload(const DownloadEntry& e, char* b) {
  std::memcpy(b, e.fileName, 12);
  EncodeInt16(b + 12, e.timesDownloaded);
}

DownloadEntry DecodeDownload(const char* b) {
  DownloadEntry e{};
  std::memcpy(e.fileName, b, 12);
  e.timesDownloaded = DecodeInt16(b + 12);
  return e;
}

// Records 1 to `most` of a download log (fewer when the file has fewer).
std::vector<DownloadEntry> LoadRecords(FileSystem& fs, const char* path, uint64_t most) {
  RecordFile file(fs, path, kDownloadRecordSize);
  const uint64_t n = std::min(file.Count(), most);
  std::vector<DownloadEntry> entries;
  entries.reserve(static_cast<size_t>(n));
  file.ReadPieces(1, n, [&entries](const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) entries.push_back(DecodeDownload(bytes + i * kDownloadRecordSize));
  });
  file.Close();
  return entries;
}

// Records 1 to 20 of a download log into slots 1 to 20 (empty entries
// where the file has fewer records).
void LoadTopTwenty(FileSystem& fs, const char* path, DownloadEntry (&slots)[21]) {
  std::vector<DownloadEntry> top = LoadRecords(fs, path, 20);
  for (size_t i = 0; i < 20; ++i) slots[i + 1] = i < top.size() ? top[i] : DownloadEntry{};
}

std::string NameText(const DownloadEntry& e) { return std::string(e.fileName, sizeof e.fileName); }

}  // namespace

std::string EncodeDownloadRecord(const DownloadEntry& e) {
  std::string bytes(kDownloadRecordSize, '\0');
  EncodeDownload(e, bytes.data());
  return bytes;
}

DownloadEntry DecodeDownloadRecord(const char* bytes) { return DecodeDownload(bytes); }

void LoadMonthDownloads(FileSystem& fs, DownloadTable& table) {
  std::vector<DownloadEntry> month = LoadRecords(fs, kMonthLog, kTableCapacity);
  // The slot after the loaded entries is the last one searched; a full
  // table stops at its last slot.
  table.Fill(month, std::min(static_cast<int>(month.size()) + 1, kTableCapacity));
}

void SaveMonthDownloads(FileSystem& fs, Console& console, DownloadTable& table) {
  console.PrintLine(NumberText(static_cast<float>(table.downloadCount())) + "  Files To Sort!");
  table.Rank([&console] { console.Dot(); });

  std::string records;
  uint64_t written = 0;
  char bytes[kDownloadRecordSize];
  for (int i = 1; i <= table.downloadCount(); ++i) {
    if (table[i].timesDownloaded > 0) {
      EncodeDownload(table[i], bytes);
      records.append(bytes, kDownloadRecordSize);
      ++written;
    }
  }
  uint64_t before;
  {
    RecordFile month(fs, kMonthLog, kDownloadRecordSize);
    before = month.Count();
    month.Close();
  }
  // The file is replaced whole, so that a failure half way never leaves
  // some files twice and others lost. A count that wrapped below 1 is no
  // longer saved: the records after the ones written would otherwise come
  // back next run, so then the file ends with them.
  if (before > written) {
    ReplaceFileWhole(fs, kMonthLog, records);
  } else {
    OverwriteRecordsWhole(fs, kMonthLog, records, kDownloadRecordSize);
  }
}

MonthTops LoadMonthTops(FileSystem& fs) {
  MonthTops tops;
  LoadTopTwenty(fs, kMonthBeforeLastLog, tops.monthBeforeLast);
  LoadTopTwenty(fs, kLastMonthLog, tops.lastMonth);
  LoadTopTwenty(fs, kMonthLog, tops.thisMonth);
  return tops;
}

void UpdateTopThousand(FileSystem& fs, Console& console) {
  // Slots 1 to count of the list being put together (slot 0 unused).
  std::vector<DownloadEntry> list(kTableCapacity + 1, DownloadEntry{});
  int count = 0;
  char bytes[kDownloadRecordSize];

  // The threshold: the last count of a full list, else 1.
  float threshold = 1;
  {
    RecordFile top(fs, kTopThousandLog, kDownloadRecordSize);
    uint64_t n = top.Count();
    if (n >= static_cast<uint64_t>(kTableCapacity)) {
      top.ReadInto(n, bytes);
      threshold = DecodeDownload(bytes).timesDownloaded;
      if (threshold < 1) threshold = 1;
    }
    top.Close();
  }

  // The list down to its first entry not above the threshold.
  {
    RecordFile top(fs, kTopThousandLog, kDownloadRecordSize);
    uint64_t n = top.Count();
    while (static_cast<uint64_t>(count) < n && count < kTableCapacity) {
      ++count;
      top.ReadInto(static_cast<uint64_t>(count), bytes);
      list[static_cast<size_t>(count)] = DecodeDownload(bytes);
      console.Dot();
      if (!(list[static_cast<size_t>(count)].timesDownloaded > threshold)) break;
    }
    top.Close();
  }

  // Last month's files above the threshold join the list.
  {
    RecordFile last(fs, kLastMonthLog, kDownloadRecordSize);
    uint64_t n = last.Count();
    for (uint64_t k = 1; k <= n; ++k) {
      last.ReadInto(k, bytes);
      DownloadEntry s = DecodeDownload(bytes);
      // The file is sorted: no later record is above the threshold.
      if (!(s.timesDownloaded > threshold)) break;

      int found = 0;
      for (int r = 1; r <= count; ++r) {
        if (std::memcmp(list[static_cast<size_t>(r)].fileName, s.fileName, 12) == 0) {
          found = r;
          break;
        }
      }
      if (found > 0) {
        DownloadEntry& e = list[static_cast<size_t>(found)];
        e.timesDownloaded = AddInt16(e.timesDownloaded, s.timesDownloaded);
        if (e.timesDownloaded < 1) break;  // the count wrapped
        console.PrintLine(NameText(s) + " Found at Record " + NumberText(static_cast<float>(found)) + " .");
        continue;
      }

      int slot = 0;
      if (count < kTableCapacity) {
        slot = ++count;
      } else {
        // A full list: the new file takes the place of the entry with the
        // smallest count (the first such slot) when it was downloaded more.
        int smallest = 1;
        for (int r = 2; r <= count; ++r) {
          if (list[static_cast<size_t>(r)].timesDownloaded < list[static_cast<size_t>(smallest)].timesDownloaded) {
            smallest = r;
          }
        }
        if (s.timesDownloaded <= list[static_cast<size_t>(smallest)].timesDownloaded) continue;
        slot = smallest;
      }
      list[static_cast<size_t>(slot)] = s;
      std::string added(1, '>');
      added.append(NameText(s)).append(" Added as Record ").append(NumberText(static_cast<float>(slot))).append(" .");
      console.PrintLine(added);
    }
    last.Close();
  }

  // The list sorted.
  console.PrintLine();
  console.PrintLine("Sorting Top 1000 list");
  console.PrintLine(NumberText(static_cast<float>(count)) + "  Files To Sort!");
  RankSort(list, 1, count, [](const DownloadEntry& e) { return e.timesDownloaded; }, [&console] { console.Dot(); });

  // The list written whole, without its empty entries.
  console.PrintLine();
  console.PrintLine(std::string("Saving ") + kTopThousandLog);
  std::string records;
  for (int i = 1; i <= count; ++i) {
    console.Dot();
    const DownloadEntry& e = list[static_cast<size_t>(i)];
    if (e.timesDownloaded > 0) {
      EncodeDownload(e, bytes);
      records.append(bytes, kDownloadRecordSize);
    }
  }
  ReplaceFileWhole(fs, kTopThousandLog, records);
}

std::vector<DownloadEntry> LoadTopThousand(FileSystem& fs) {
  // The top list is at most 1000 entries; a longer file (not written by
  // this program) is read up to its 1000th record.
  return LoadRecords(fs, kTopThousandLog, kTableCapacity);
}

std::string AgeDownloadLogs(FileSystem& fs) {
  RemoveFile(fs, kMonthBeforeLastLog);
  RenameFile(fs, kLastMonthLog, kMonthBeforeLastLog);
  if (fs.Exists(kMonthLog) && !RenameFile(fs, kMonthLog, kLastMonthLog)) {
    throw RunError(kMonthLog, std::string("cannot be renamed to ") + kLastMonthLog +
                                  "; the month's download counts are kept as they are");
  }
  return kMonthBeforeLastLog;
}

}  // namespace kalo
