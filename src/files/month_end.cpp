#include "files/month_end.h"

#include <algorithm>

#include "files/bulletin_log.h"
#include "files/door_log.h"
#include "files/download_logs.h"
#include "files/operator_lists.h"
#include "files/state_file.h"
#include "files/user_file.h"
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

// Jan93.LOG for n = 0, Jan93_1.LOG for 1 ...
std::string NumberedArchiveName(const FinishedMonth& finished, int n) {
  std::string name = ArchiveName(finished);
  if (n > 0) name.insert(name.size() - 4, "_" + std::to_string(n));
  return name;
}

// The first name of Jan93.LOG, Jan93_1.LOG, Jan93_2.LOG ... that no file
// in the callers log's folder has, so that an archive made earlier (a
// second month change for the same month, a log restored by hand) is
// never overwritten.
std::string FreeArchiveName(FileSystem& fs, const FinishedMonth& finished, const std::string& folder) {
  std::string name = ArchiveName(finished);
  for (int n = 1; fs.Exists(folder + name); ++n) name = NumberedArchiveName(finished, n);
  return name;
}

// The first `bytes` bytes of `source`, a piece at a time, as the new file
// `target`.
void CopyStart(FileSystem& fs, const std::string& source, uint64_t bytes, const std::string& target) {
  auto in = fs.OpenRead(source);
  auto out = fs.OpenWrite(target, WriteMode::Truncate);
  std::string piece(kWriteChunk, '\0');
  for (uint64_t left = bytes; left > 0;) {
    const size_t n = in->Read(piece.data(), static_cast<size_t>(std::min<uint64_t>(left, piece.size())));
    if (n == 0) throw RunError(source, "ends before the part of it that was read");
    out->Write(std::string_view(piece.data(), n));
    left -= n;
  }
  out->Close();
}

}  // namespace

NewCallersLog::NewCallersLog(FileSystem& fs) : out_(fs.OpenWrite(kNewLog, WriteMode::Truncate)) {}

void NewCallersLog::Line(std::string_view text) {
  out_.Write(text);
  out_.Write("\r\n");
}

void NewCallersLog::Close() { out_.Close(); }

std::string ArchiveName(const FinishedMonth& finished) {
  std::string year = TrimmedNumberText(static_cast<float>(finished.year));
  if (year.size() < 2) year.insert(0, 2 - year.size(), '0');
  return MonthLetters(finished) + year + ".LOG";
}

std::optional<FinishedMonth> MonthOfArchiveName(std::string_view name) {
  // Mmm, two digits, then ".LOG" or "_" and a number and ".LOG".
  const std::string upper = UpperCase(name);
  auto digit = [&upper](size_t i) { return i < upper.size() && upper[i] >= '0' && upper[i] <= '9'; };
  if (upper.size() < 9 || !digit(3) || !digit(4)) return std::nullopt;
  size_t end = 5;
  if (upper[end] == '_') {
    for (++end; digit(end); ++end) {
    }
    if (end == 6) return std::nullopt;
  }
  if (upper.compare(end, std::string::npos, ".LOG") != 0) return std::nullopt;
  for (int month = 1; month <= 12; ++month) {
    FinishedMonth finished{month, (upper[3] - '0') * 10 + (upper[4] - '0')};
    if (upper.compare(0, 3, UpperCase(MonthLetters(finished))) == 0) return finished;
  }
  return std::nullopt;
}

std::vector<std::string> MonthArchives(FileSystem& fs, const std::string& folder, const FinishedMonth& finished) {
  std::vector<std::string> archives;
  for (int n = 0;; ++n) {
    std::string path = folder + NumberedArchiveName(finished, n);
    if (!fs.Exists(path)) return archives;
    archives.push_back(std::move(path));
  }
}

std::string RunMonthEndCommands(RunTransaction& run, const std::string& callersLog, const FinishedMonth& finished,
                                uint64_t readUpTo) {
  const std::string folder = DosDirectory(callersLog);
  const std::string archive = folder + FreeArchiveName(run, finished, folder);

  // The finished month's log is copied, not renamed, so that the callers
  // log stays the file the board writes to; the copy ends where the scan
  // stopped reading, and what the board added since goes to the new month.
  CopyStart(run, callersLog, readUpTo, archive);
  run.HandOverCallersLog(callersLog, kNewLog, readUpTo, archive);

  // A month without new users has no list to copy.
  const std::string listCopy = "KALONEWU." + MonthLetters(finished);
  if (run.Exists("KALONEWU.LST") && !CopyFile(run, "KALONEWU.LST", listCopy)) {
    throw RunError("KALONEWU.LST", "cannot be copied to " + listCopy + "; the month's new-user list is kept as it is");
  }
  return archive;
}

void AnnounceMonthChange(FileSystem& fs, Console& console) {
  console.PrintLine("Month Change Detected");
  console.PrintLine("Updating The Monthly Data Files");
  console.ClearTextArea();
  // Each file's owner clears the finished month away; every file deleted
  // is reported at column 3 of the next row, from row 10 on.
  int row = 9;
  auto notice = [&console, &row](const std::string& deleted) {
    console.WriteAt(++row, 3, deleted + " Deleted", {Color::LightGrey, Color::Black});
  };
  notice(DeleteStateFile(fs));
  notice(DeleteDoorLog(fs));
  notice(DeleteBulletinLog(fs));
  notice(AgeDownloadLogs(fs));
  notice(DeleteNewUserList(fs));
  notice(DeleteUserFile(fs));
}

}  // namespace kalo
