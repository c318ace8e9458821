#include "callerlog/month_change.h"

#include "bulletins/writer.h"
#include "driver/run.h"
#include "platform/basic_text.h"
#include "platform/dos_commands.h"
#include "platform/number_text.h"

namespace kalo {

namespace {

constexpr const char* kNewLog = "NEW.LOG";

// The first three letters of the finished month's name.
std::string MonthLetters(const Run& run) {
  return TrimBlanks(Left(MonthName(static_cast<int>(RoundHalfEven(run.PreviousMonth))), 3));
}

// The first name of Jan93.LOG, Jan93_1.LOG, Jan93_2.LOG ... that no file
// in the callers log's folder has, so that an archive made earlier (a
// second month change for the same month, a log restored by hand) is
// never overwritten.
std::string FreeArchiveName(Run& run, const std::string& folder) {
  std::string name = ArchiveName(run);
  std::string stem = name.substr(0, name.size() - 4);
  for (int n = 1; run.fs.Exists(folder + name); ++n) {
    name = stem + "_" + std::to_string(n) + ".LOG";
  }
  return name;
}

}  // namespace

std::string ArchiveName(const Run& run) {
  std::string year = TrimmedNumberText(run.PreviousYear);
  if (year.size() < 2) year.insert(0, 2 - year.size(), '0');
  return MonthLetters(run) + year + ".LOG";
}

void RunMonthEndCommands(Run& run) {
  const std::string& log = run.settings.CALLERS_LOG;
  std::string folder = DosDirectory(log);
  std::string archive = FreeArchiveName(run, folder);

  // The finished month's log keeps its lines under the archive name; only
  // when it is safely there does NEW.LOG take the callers log's place, and
  // only when that worked is NEW.LOG deleted.
  if (!RunDosCommand(run.fs, "REN " + log + " " + archive)) {
    throw RunError(log + ": cannot be renamed to " + archive +
                   "; the callers log is unchanged and NEW.LOG holds the new month");
  }
  if (!RunDosCommand(run.fs, std::string("COPY ") + kNewLog + " " + log)) {
    throw RunError(std::string(kNewLog) + ": cannot be copied to " + log +
                   "; the finished month's log is " + folder + archive +
                   " and NEW.LOG holds the new month");
  }
  RunDosCommand(run.fs, std::string("DEL ") + kNewLog);

  // A month without new users has no list to copy. The rotation deletes
  // the list, so a copy that failed stops the run while the list is there.
  const std::string listCopy = "KALONEWU." + MonthLetters(run);
  if (run.fs.Exists("KALONEWU.LST") &&
      !RunDosCommand(run.fs, "copy KALONEWU.LST " + listCopy)) {
    throw RunError("KALONEWU.LST: cannot be copied to " + listCopy +
                   "; the month's new-user list is kept as it is");
  }
}

void AnnounceMonthChange(Run& run) {
  run.console.PrintLine("Month Change Detected");
  run.console.PrintLine("Updating The Monthly Data Files");
  RotateMonthlyFiles(run);
}

void RotateMonthlyFiles(Run& run) {
  run.console.ClearTextArea();
  int row = 9;
  for (const char* name : {"KALOSCOP.DAT", "KALODOOR.LOG", "KALOBULL.LOG", "KALODN03.LOG",
                           "KALONEWU.LST", "KALOUSER.LOG"}) {
    DeleteWithNotice(run, name, row);
  }
  RunDosCommand(run.fs, "REN KALODN02.LOG KALODN03.LOG");
  RunDosCommand(run.fs, "REN KALODN01.LOG KALODN02.LOG");
}

void DeleteWithNotice(Run& run, const std::string& fileName, int& row) {
  ++row;
  EmptyFile(run.fs, fileName);
  if (!run.fs.Remove(fileName)) throw RunError(fileName + ": cannot be deleted");
  run.console.WriteAt(row, 3, fileName + " Deleted", 7);
}

void EmptyFile(FileSystem& fs, const std::string& fileName) {
  fs.OpenWrite(fileName, WriteMode::Truncate)->Close();
}

}  // namespace kalo
