// The split of the callers log when the scan finds the first call of a new
// month: the rest of the log, from that call on, goes to NEW.LOG.
#pragma once

#include <string_view>

#include "files/month_end.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace kalo {

// NEW.LOG as the scan hands it the rest of the callers log.
class NewMonthLog {
 public:
  // Starts NEW.LOG: a header line dated by the new month's first call (its
  // logon line `logon`), its "CALLER #" line and its logon line.
  NewMonthLog(FileSystem& fs, Console& console, std::string_view logon, float callNumber);
  // One more line of the old log, as it stands.
  void Line(std::string_view raw);
  void Close();

 private:
  Console& console_;
  NewCallersLog out_;
  bool afterCaller_ = false;  // the line before began with "CALLER"
  std::string item_;
};

}  // namespace kalo
