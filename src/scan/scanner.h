// The scan of the callers log: from its first line to its end, passing over
// the calls earlier runs counted and counting the rest.
#pragma once

#include "files/month_end.h"
#include "files/operator_lists.h"
#include "files/user_totals.h"
#include "model/download_table.h"
#include "model/month_state.h"
#include "model/settings.h"
#include "model/tables.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/line_reader.h"

namespace kalo {

// What the scan reads and updates.
struct ScanInput {
  const Settings& settings;  // LOCAL_CALLS and TEST
  MonthlyState& state;       // the month's counters and the resume point
  DoorTable& doors;
  BulletinTable& bulletins;
  DownloadTable& downloads;
  LineReader& log;        // the callers log, open for shared reading
  OperatorLists& lists;   // new users, uploads, idle logoffs, unrecognised lines
  UserTotals& users;      // KALOUSER.LOG
  FileSystem& fs;         // for NEW.LOG, when the scan finds a new month
  Console& console;       // the scan's progress: rows 9 to 22
};

struct ScanResult {
  // The scan found the first call of a new month and wrote NEW.LOG.
  bool monthChanged = false;
  // With monthChanged, the month it finished.
  FinishedMonth finished;
};

// Reads the callers log from its first line to its end and counts the
// calls that earlier runs have not counted; at the first call of a new
// month (with more than 10 calls counted) it copies the rest of the log to
// NEW.LOG and ends.
ScanResult ScanCallersLog(const ScanInput& in);

}  // namespace kalo
