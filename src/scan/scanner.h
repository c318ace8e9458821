// The scan of the callers log: passing over the calls earlier runs counted
// and counting the rest, up to the end of the log or to a call still going
// on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files/operator_lists.h"
#include "files/user_totals.h"
#include "model/download_table.h"
#include "model/month_state.h"
#include "model/scan_resume.h"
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
  OperatorLists& lists;   // new users, uploads, idle logoffs, unrecognised lines
  UserTotals& users;      // KALOUSER.LOG
  FileSystem& fs;         // the callers log, and NEW.LOG when the scan finds a new month
  Console& console;       // the scan's progress: rows 9 to 22
  const std::string& callersLog;  // the log's path
};

struct ScanOptions {
  // The log of a board that may be writing to it: its last call record
  // waits for the next run while the call goes on, and a last line without
  // its line end is left. Otherwise (a finished month's log) every line
  // is read.
  bool liveLog = true;
  // Where the last run's scan stopped, when `state` is the one that run
  // saved: the reading starts there when the log still begins with what
  // that run read (the results are the same as from the log's first line).
  // Nothing: the log is read from its first line.
  std::optional<ScanResume> resume;
  // A log read whole is read ahead by a second thread.
  LineReader::ReadAhead readAhead = LineReader::ReadAhead::Yes;
};

struct ScanResult {
  // The scan found the first call of a new month and wrote NEW.LOG.
  bool monthChanged = false;
  // With monthChanged, the month it finished.
  FinishedMonth finished;
  // The bytes of the log the scan went through, from its first byte: what
  // follows (a call still going on, what the board wrote since) is the
  // next run's, or after a new month the new month's unread tail.
  uint64_t bytesRead = 0;
  // Where the next run can start reading, with the state this run saves;
  // nothing after a new month, or when a reading from the log's first line
  // might go through the part read otherwise than this scan did.
  std::optional<ScanResume> resume;
  // The reading started where the last run's stopped.
  bool resumed = false;
};

// Reads the callers log `in.callersLog` and counts the calls that earlier
// runs have not counted; at the first call of a new month (with more than
// 10 calls counted) it copies the rest of the log to NEW.LOG and ends.
ScanResult ScanCallersLog(const ScanInput& in, const ScanOptions& options = {});

}  // namespace kalo
