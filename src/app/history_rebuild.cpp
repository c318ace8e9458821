#include "app/history_rebuild.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "files/board_files.h"
#include "files/configuration_file.h"
#include "files/month_end.h"
#include "files/operator_lists.h"
#include "files/run_transaction.h"
#include "files/user_file.h"
#include "files/user_totals.h"
#include "model/download_table.h"
#include "model/run_date.h"
#include "model/tables.h"
#include "platform/scratch_file_system.h"
#include "scan/scanner.h"
#include "text/basic_text.h"
#include "text/calendar.h"

namespace kalo {

namespace {

// An archive of a finished month, and where it stands among the others.
struct Archive {
  std::string path;
  int year = 0;   // four digits
  int month = 0;  // 1 to 12
  int number = 0;  // 0 for Jan93.LOG, 1 for Jan93_1.LOG ...
  bool operator<(const Archive& o) const {
    return std::tie(year, month, number) < std::tie(o.year, o.month, o.number);
  }
};

std::vector<Archive> FindArchives(FileSystem& disk, const std::string& folder, int todayYear) {
  // The months whose archives may be there: those the folder has a name
  // of, when it can be listed (one look instead of one per name), else
  // every month of a hundred years.
  std::set<std::pair<int, int>> months;  // two-digit year, month
  if (const auto names = disk.FolderNames(folder)) {
    for (const std::string& name : *names) {
      if (const auto m = MonthOfArchiveName(name)) months.insert({m->year, m->month});
    }
  } else {
    for (int yy = 0; yy < 100; ++yy) {
      for (int month = 1; month <= 12; ++month) months.insert({yy, month});
    }
  }
  std::vector<Archive> archives;
  for (const auto& [yy, month] : months) {
    const std::vector<std::string> paths = MonthArchives(disk, folder, FinishedMonth{month, yy});
    for (size_t n = 0; n < paths.size(); ++n) {
      archives.push_back({paths[n], FullYear(yy, todayYear), month, static_cast<int>(n)});
    }
  }
  std::sort(archives.begin(), archives.end());
  return archives;
}

std::string MonthText(int year, int month) {
  return TrimBlanks(MonthName(month)) + " " + std::to_string(year);
}

// The file's lines with the months' lines put in date order among them: a
// line of its own stays where it is, and a new month goes before the first
// line of a later month.
std::vector<std::string> WithMonths(std::vector<std::string> lines, const std::vector<MonthFigures>& months) {
  if (lines.empty()) lines.push_back(HistoryHeader());
  for (const MonthFigures& f : months) {
    auto at = std::find_if(lines.begin(), lines.end(), [&f](const std::string& line) {
      int year = 0, month = 0;
      return MonthOfLine(line, year, month) && std::tie(year, month) > std::tie(f.year, f.month);
    });
    lines.insert(at, HistoryLine(f));
  }
  return lines;
}

// The lines of the file with every month counted that it lacks; nothing
// when it lacks none.
std::optional<std::vector<std::string>> RebuiltLines(FileSystem& disk, const Settings& settings, const RunDate& today,
                                                     const std::function<void(const std::string&)>& progress) {
  if (settings.callersLog.empty()) throw RunError(kConfigurationFile, "CALLERS_LOG is not set");

  const std::vector<std::string> lines = ReadHistoryLines(disk);
  // How many lines each month has already: the month ends of a month
  // finished twice (Jan93.LOG and Jan93_1.LOG) wrote one each.
  std::map<std::pair<int, int>, int> kept;
  for (const std::string& line : lines) {
    int year = 0, month = 0;
    if (MonthOfLine(line, year, month)) ++kept[{year, month}];
  }

  std::vector<MonthFigures> counted;
  const std::vector<Archive> archives = FindArchives(disk, DosDirectory(settings.callersLog), today.year);
  for (const Archive& a : archives) {
    const std::string shown = DosFileName(a.path) + "  " + PadRight(MonthText(a.year, a.month), 14) + "  ";
    if (kept[{a.year, a.month}] > a.number) {
      progress(shown + "kept as " + kHistoryFile + " has it");
      continue;
    }
    counted.push_back(CountArchivedMonth(disk, a.path, a.year, a.month));
    progress(shown + std::to_string(counted.back().calls) + " calls counted");
  }
  if (archives.empty()) progress("No archived callers log (such as Jan93.LOG) beside " + settings.callersLog);

  // A file that gains nothing is left as it is.
  if (counted.empty() && !lines.empty()) return std::nullopt;
  return WithMonths(lines, counted);
}

}  // namespace

MonthFigures CountArchivedMonth(FileSystem& disk, const std::string& archive, int year, int month) {
  const std::string configKey = DosPathKey(kConfigurationFile);
  const std::string archiveKey = DosPathKey(archive);
  ScratchFileSystem scratch(disk, [&](const std::string& path) {
    const std::string key = DosPathKey(path);
    return key == configKey || key == archiveKey;
  });
  DoorTable doors = NewDoorTable();
  BulletinTable bulletins = NewBulletinTable();
  DownloadTable downloads;
  const Settings settings = ReadConfiguration(scratch, doors, bulletins);
  MonthlyState state;
  Console console;
  {
    OperatorLists lists(scratch);
    UserTotals users(scratch);
    // A finished month's log: every line of it is read.
    ScanOptions options;
    options.liveLog = false;
    ScanCallersLog({settings, state, doors, bulletins, downloads, lists, users, scratch, console, archive}, options);
    lists.Close();
  }
  // The run that finished the month ran on the next month's first day: its
  // bulletins took a two-digit year in that day's century.
  const int endYear = month == 12 ? year + 1 : year;
  return FiguresOfMonth(state, LoadUserTable(scratch), year, month, CenturyOf(endYear));
}

RunOutcome RebuildHistory(FileSystem& disk, Clock& clock, const std::function<void(const std::string&)>& progress,
                          const std::string& runId) {
  // Not while a run works in the folder: its month end may be about to add
  // a month.
  return AloneInTheFolder(disk, [&] {
    // A run that stopped half way is finished or undone first, as the next
    // run would (on the board's own files, which the configuration names):
    // its month end may have added a line.
    DoorTable doors = NewDoorTable();
    BulletinTable bulletins = NewBulletinTable();
    const Settings settings = ReadConfiguration(disk, doors, bulletins);
    const BoardFiles board(settings);
    if (const char* said = RecoverEarlierRun(disk, board)) progress(said);
    if (auto lines = RebuiltLines(disk, settings, ReadRunDate(clock.Today()), progress)) {
      RunTransaction run(disk, runId);
      run.Begin(board);
      WriteHistoryLines(run, *lines);
      run.Commit();
    }
  });
}

}  // namespace kalo
