// The month end: NEW.LOG (the new month's callers log, written when the
// scan finds the first call of a new month), the archive of the finished
// month's callers log, the month's copy of the new-user list, and the
// deletion and rotation of the month's files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/run_transaction.h"
#include "model/month_state.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace kalo {

// NEW.LOG, created (or emptied) when the rollover starts; written through
// a buffer, so that a long log is neither held whole in memory nor
// written a line at a time.
class NewCallersLog {
 public:
  explicit NewCallersLog(FileSystem& fs);
  // `text` and CR LF.
  void Line(std::string_view text);
  void Close();

 private:
  BufferedWriteStream out_;
};

// The archive name of a finished month's callers log: the month's first
// three letters, the two-digit year and ".LOG" ("Jan93.LOG").
std::string ArchiveName(const FinishedMonth& finished);

// The month and two-digit year of an archive's name, whatever its case
// (Jan93.LOG, JAN93_1.LOG); nothing for a name of another form.
std::optional<FinishedMonth> MonthOfArchiveName(std::string_view name);

// The archives of a finished month in the callers log's folder (`folder`
// ends in "\" or is empty): Jan93.LOG, then Jan93_1.LOG, Jan93_2.LOG ...
// as far as they follow one another, as the month ends named them.
std::vector<std::string> MonthArchives(FileSystem& fs, const std::string& folder, const FinishedMonth& finished);

// The callers log at the month end, in the run's transaction: the finished
// month, the first `readUpTo` bytes the scan read, is kept under its
// archive name in the log's own folder (the first of Jan93.LOG,
// Jan93_1.LOG ... that is free), and at the commit the log itself is
// rewritten to hold NEW.LOG and whatever the board added meanwhile. The
// month's new-user list is copied under the month's name. Returns the
// archive's path.
std::string RunMonthEndCommands(RunTransaction& run, const std::string& callersLog, const FinishedMonth& finished,
                                uint64_t readUpTo);

// Announces the month change and has each file's owner clear the finished
// month away: the state, the door and bulletin logs, the new-user list and
// the user file are deleted and the download logs move one month down the
// line. Each file deleted is reported, on rows 10 to 15.
void AnnounceMonthChange(FileSystem& fs, Console& console);

}  // namespace kalo
