// The scanner's line state, shared with the event classifier and the
// callers-log rollover while the scan runs.
#pragma once

#include <string>

#include "callerlog/download_index.h"
#include "callerlog/shown_lines.h"
#include "datafiles/user_record.h"
#include "platform/file_system.h"
#include "platform/text_file.h"

namespace kalo {

struct ScanState {
  ScanState(LineReader& log, WriteStream& uploads) : log(log), uploads(uploads) {}
  LineReader& log;        // the callers log, open for shared reading
  WriteStream& uploads;   // KALOUPLD.LST, open for appending
  std::string LogLine;
  std::string CurrentUserName;
  std::string CallDateText;
  float CallNumber = 0;
  std::string LogonTime[3];
  int LineColor = 0;
  float ConnectSpeed = 0;
  int CountingStarted = 0;
  int SearchNoticeShown = 0;
  UserRecord current{};   // the current caller's totals
  DownloadIndex downloadIndex;  // the download table's names, for the classifier
  ShownLines shown;             // the log lines on the console
};

}  // namespace kalo
