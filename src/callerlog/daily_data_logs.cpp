#include "callerlog/daily_data_logs.h"

#include <algorithm>

#include "driver/run.h"
#include "platform/record_file.h"

namespace kalo {

void LoadDailyDataLogs(Run& run) {
  run.console.ShowCentered(13, "Loading DAILY DATA LOG files!", 12);

  // The tables hold slots 1 to 1000: records beyond them are not loaded.
  {
    RecordFile doors(run.fs, "KALODOOR.LOG", kDoorEntrySize);
    uint64_t n = std::min<uint64_t>(doors.Count(), run.doors.empty() ? 0 : run.doors.size() - 1);
    char bytes[kDoorEntrySize];
    for (uint64_t i = 1; i <= n; ++i) {
      doors.ReadInto(i, bytes);
      run.doors[i] = DecodeDoorEntry(bytes);
    }
    doors.Close();
  }
  {
    RecordFile month(run.fs, "KALODN01.LOG", kDownloadEntrySize);
    DownloadTables& d = run.downloads;
    uint64_t m = std::min<uint64_t>(month.Count(), d.table.empty() ? 0 : d.table.size() - 1);
    char bytes[kDownloadEntrySize];
    for (uint64_t i = 1; i <= m; ++i) {
      month.ReadInto(i, bytes);
      d.table[i] = DecodeDownloadEntry(bytes);
    }
    month.Close();
    // The slot after the loaded entries is the last one searched; a full
    // table stops at its last slot.
    d.downloadCount = static_cast<int>(std::min<uint64_t>(m + 1, kTableCapacity));
  }
}

}  // namespace kalo
