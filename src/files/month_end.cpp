#include "files/month_end.h"

#include "platform/file_commands.h"
#include "platform/text_file.h"
#include "text/basic_text.h"
#include "text/calendar.h"
#include "text/number_text.h"

namespace kalo {

namespace {

constexpr const char* kNewLog = "NEW.LOG";
constexpr size_t kWriteChunk = 1 << 16;

// The first three letters of the finished month's name.
std::string MonthLetters(const FinishedMonth& finished) { return TrimBlanks(Left(MonthName(finished.month), 3)); }

// The first name of Jan93.LOG, Jan93_1.LOG, Jan93_2.LOG ... that no file
// in the callers log's folder has, so that an archive made earlier (a
// second month change for the same month, a log restored by hand) is
// never overwritten.
std::string FreeArchiveName(FileSystem& fs, const FinishedMonth& finished, const std::string& folder) {
  std::string name = ArchiveName(finished);
  const std::string stem = name.substr(0, name.size() - 4);
  for (int n = 1; fs.Exists(folder + name); ++n) name = stem + "_" + std::to_string(n) + ".LOG";
  return name;
}

// Deletes one file (made to exist first, so that the deletion never fails
// for a missing file) and reports it at column 3 of the next row.
void DeleteWithNotice(FileSystem& fs, Console& console, const std::string& fileName, int& row) {
  ++row;
  fs.OpenWrite(fileName, WriteMode::Truncate)->Close();
  if (!fs.Remove(fileName)) throw RunError(fileName, "cannot be deleted");
  console.WriteAt(row, 3, fileName + " Deleted", 7);
}

}  // namespace

NewCallersLog::NewCallersLog(FileSystem& fs) : out_(fs.OpenWrite(kNewLog, WriteMode::Truncate)) {}

NewCallersLog::~NewCallersLog() = default;

void NewCallersLog::Line(std::string_view text) {
  pending_ += text;
  pending_ += "\r\n";
  if (pending_.size() >= kWriteChunk) Flush();
}

void NewCallersLog::Flush() {
  if (pending_.empty()) return;
  out_->Write(pending_);
  pending_.clear();
}

void NewCallersLog::Close() {
  Flush();
  out_->Close();
}

std::string ArchiveName(const FinishedMonth& finished) {
  std::string year = TrimmedNumberText(static_cast<float>(finished.year));
  if (year.size() < 2) year.insert(0, 2 - year.size(), '0');
  return MonthLetters(finished) + year + ".LOG";
}

void RunMonthEndCommands(FileSystem& fs, const std::string& callersLog, const FinishedMonth& finished) {
  const std::string folder = DosDirectory(callersLog);
  const std::string archive = FreeArchiveName(fs, finished, folder);

  // The finished month's log keeps its lines under the archive name; only
  // when it is safely there does NEW.LOG take the callers log's place, and
  // only when that worked is NEW.LOG deleted.
  if (!RenameFile(fs, callersLog, archive)) {
    throw RunError(callersLog, "cannot be renamed to " + archive +
                                   "; the callers log is unchanged and NEW.LOG holds the new month");
  }
  if (!CopyFile(fs, kNewLog, callersLog)) {
    throw RunError(kNewLog, "cannot be copied to " + callersLog + "; the finished month's log is " + folder +
                                archive + " and NEW.LOG holds the new month");
  }
  fs.Remove(kNewLog);

  // A month without new users has no list to copy. The rotation deletes
  // the list, so a copy that failed stops the run while the list is there.
  const std::string listCopy = "KALONEWU." + MonthLetters(finished);
  if (fs.Exists("KALONEWU.LST") && !CopyFile(fs, "KALONEWU.LST", listCopy)) {
    throw RunError("KALONEWU.LST", "cannot be copied to " + listCopy + "; the month's new-user list is kept as it is");
  }
}

void AnnounceMonthChange(FileSystem& fs, Console& console) {
  console.PrintLine("Month Change Detected");
  console.PrintLine("Updating The Monthly Data Files");
  console.ClearTextArea();
  int row = 9;
  for (const char* name :
       {"KALOSCOP.DAT", "KALODOOR.LOG", "KALOBULL.LOG", "KALODN03.LOG", "KALONEWU.LST", "KALOUSER.LOG"}) {
    DeleteWithNotice(fs, console, name, row);
  }
  RenameFile(fs, "KALODN02.LOG", "KALODN03.LOG");
  RenameFile(fs, "KALODN01.LOG", "KALODN02.LOG");
}

}  // namespace kalo
