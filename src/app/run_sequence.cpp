#include "app/run_sequence.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bulletins/download_bulletins.h"
#include "bulletins/history_bulletin.h"
#include "bulletins/ranking_bulletins.h"
#include "bulletins/statistics_bulletins.h"
#include "bulletins/writer.h"
#include "files/board_files.h"
#include "files/bulletin_log.h"
#include "files/configuration_file.h"
#include "files/door_log.h"
#include "files/download_logs.h"
#include "files/history_file.h"
#include "files/month_end.h"
#include "files/operator_lists.h"
#include "files/run_transaction.h"
#include "files/scan_resume_file.h"
#include "files/state_file.h"
#include "files/user_file.h"
#include "files/user_totals.h"
#include "model/download_table.h"
#include "model/month_state.h"
#include "model/run_date.h"
#include "model/settings.h"
#include "model/tables.h"
#include "model/top_users.h"
#include "model/user_ranking.h"
#include "model/user_record.h"
#include "platform/text_file.h"
#include "scan/scanner.h"
#include "text/basic_text.h"
#include "text/calendar.h"

namespace kalo {

const char* RecoverEarlierRun(FileSystem& disk, const BoardFiles& board) {
  switch (RunTransaction::Recover(disk, board)) {
    case RunTransaction::Leftover::Completed:
      return "The last run had saved its results: its work is finished now";
    case RunTransaction::Leftover::Undone:
      return "The last run stopped before saving its results: it is undone";
    case RunTransaction::Leftover::None:
      break;
  }
  return nullptr;
}

namespace {

const char* const kCopyrightLine = "Copyright (c) The Kaloscope developers - free to use and share";
const char* const kSupportLine = "Support: see the README that came with Kaloscope";
const char* const kThankYouLine = "Thank you for choosing Kaloscope!";

// The four windows of a run, opened and closed in the order of the run.
constexpr Window kBannerWindow{.top = 1, .left = 1, .height = 6, .width = 78,
                               .attribute = {Color::White, Color::Red}, .frame = Frame::Double,
                               .shadow = Shadow::LeftAndBelow};
constexpr Window kThankYouWindow{.top = 20, .left = 15, .height = 3, .width = 50,
                                 .attribute = {Color::Yellow, Color::Blue}, .frame = Frame::DoubleAcrossSingleDown,
                                 .shadow = Shadow::None};
constexpr Window kStatusWindow{.top = 9, .left = 4, .height = 6, .width = 74,
                               .attribute = {Color::Blue, Color::Black}, .frame = Frame::Double,
                               .shadow = Shadow::None};
constexpr Window kProgressWindow{.top = 7, .left = 2, .height = 3, .width = 78,
                                 .attribute = {Color::LightBlue, Color::Black}, .frame = Frame::Double,
                                 .shadow = Shadow::RightAndBelow};

constexpr Attribute kBannerText = kBannerWindow.attribute;
constexpr Attribute kThankYouText = kThankYouWindow.attribute;
constexpr Attribute kTitleText{Color::Yellow, Color::Black};

// A counter as a whole number for the run's summary; one beyond the range
// of int (a KALOSCOP.DAT damaged or edited by hand) is shown at its end.
int CountOf(float counter) {
  if (counter >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (counter <= -2147483648.0f) return std::numeric_limits<int>::min();
  return counter == counter ? static_cast<int>(counter) : 0;
}

template <typename T>
void Release(std::vector<T>& table) {
  std::vector<T>().swap(table);
}

// The start-up display: the banner, thank-you and status windows.
void ShowStartUp(Console& con) {
  con.ClearScreen();
  con.HideCursor();
  con.OpenWindow(kBannerWindow);
  con.ShowCentered(1, "[ Kaloscope Ver. 4.0 ]", kBannerText);
  con.ShowCentered(2, kCopyrightLine, kBannerText);
  con.ShowCentered(3, kSupportLine, kBannerText);
  con.OpenWindow(kThankYouWindow);
  con.ShowCentered(21, kThankYouLine, kThankYouText);
  con.OpenWindow(kStatusWindow);
  con.ShowCentered(10, "Complete Spitfire Callers Log Statistics Program", kTitleText);
  con.ShowCentered(12, "Checking for presence of KALOSCOP.DAT", {Color::LightCyan, Color::Black});
}

// A failure's message, its file as the host names it.
std::string Describe(FileSystem& fs, const RunError& e) {
  return e.Path().empty() ? e.Reason() : fs.HostPath(e.Path()) + ": " + e.Reason();
}

// One run: the services it is given and the data it owns, passed to each
// phase as the pieces that phase reads and writes.
class Run {
 public:
  Run(FileSystem& disk, Console& console, Clock& clock, Random& random, const std::string& runId,
      const RunOptions& options, RunOutcome& outcome)
      : disk_(disk),
        fs_(disk, runId),
        options_(options),
        console_(console),
        today_(ReadRunDate(clock.Today())),
        colors_(random),
        outcome_(outcome) {}

  void Go();

 private:
  // A bulletin phase begins: the text area cleared, its title on row 8.
  void Phase(const char* title) {
    console_.ClearTextArea();
    console_.ShowCentered(8, title, kTitleText);
  }
  BoardFiles FinishEarlierRun();
  ScanResult Scan(std::optional<ScanResume> resume);
  // A line for the sysop even on a run that goes well: `text` in the text
  // area, `message` in plain lines and among the outcome's warnings.
  void Warn(const std::string& text, const std::string& message) {
    console_.PrintLine(text, message);
    outcome_.warnings.push_back(message);
  }

  // The disk itself, and the run's view of it: every change the run makes
  // through fs_ becomes visible at its commit.
  FileSystem& disk_;
  RunTransaction fs_;
  const RunOptions options_;
  Console& console_;
  const RunDate today_;
  ColorDraws colors_;
  BulletinServices bulletins_{fs_, console_, colors_};
  RunOutcome& outcome_;

  Settings settings_;
  MonthlyState state_;
  DoorTable doorTable_ = NewDoorTable();
  BulletinTable bulletinTable_ = NewBulletinTable();
  DownloadTable downloads_;
};

BoardFiles Run::FinishEarlierRun() {
  // What an earlier run left is finished or undone on the board's own
  // files only, which the configuration names: it is read here as the disk
  // has it (and again below, in its place among the phases).
  DoorTable doors = NewDoorTable();
  BulletinTable bulletins = NewBulletinTable();
  BoardFiles board(ReadConfiguration(disk_, doors, bulletins));
  if (const char* said = RecoverEarlierRun(disk_, board)) {
    console_.ShowCentered(11, said, {Color::LightGreen, Color::Black});
    outcome_.warnings.emplace_back(said);
  }
  return board;
}

ScanResult Run::Scan(std::optional<ScanResume> resume) {
  OperatorLists lists(fs_);
  const std::string& logName = settings_.callersLog;
  if (logName.empty()) {
    throw RunError(kConfigurationFile, "CALLERS_LOG is not set; add the line CALLERS_LOG = the board's callers log");
  }
  try {
    // A missing callers log is created empty, on the disk at once: the
    // board may create it too, and an empty log is no change of the run's.
    if (!disk_.Exists(logName)) {
      if (!disk_.FolderExists(logName)) {
        throw RunError(logName, "cannot be created: its folder " + disk_.HostPath(DosDirectory(logName)) +
                                    " does not exist");
      }
      TouchFile(disk_, logName);
      const std::string advice = " did not exist and was created empty; check CALLERS_LOG in KALOSCOP.CFG";
      Warn(DosFileName(logName) + advice, disk_.HostPath(logName) + advice);
    }
    // One the run cannot read stops it here, naming the setting; the scan
    // opens it for itself.
    fs_.OpenRead(logName);
  } catch (const RunError& e) {
    if (e.Path().empty()) throw;  // a stop asked for, not the file
    throw RunError(e.Path(), e.Reason() + "; check CALLERS_LOG in KALOSCOP.CFG");
  }
  // The board may be writing to the log: a call still going on, and a
  // last line without its line end, are left for the next run.
  UserTotals users(fs_, UserTotals::Merging::OnItsOwnThread);
  ScanOptions options;
  if (!options_.readWholeLog) options.resume = std::move(resume);
  const ScanResult result = ScanCallersLog(
      {settings_, state_, doorTable_, bulletinTable_, downloads_, lists, users, fs_, console_, logName}, options);
  lists.Close();
  return result;
}

void Run::Go() {
  Console& con = console_;

  // The tables are created with the run. The start-up windows; what an
  // earlier run left half done, finished or undone.
  ShowStartUp(con);
  fs_.Begin(FinishEarlierRun());

  // The state, the configuration and the daily data logs.
  LoadedState loaded = LoadStateFile(fs_, today_.day);
  state_ = loaded.state;
  std::optional<ScanResume> resume;
  if (loaded.found) {
    LoadBulletinLog(fs_, bulletinTable_);
    LoadDoorLog(fs_, doorTable_);
    resume = LoadScanResume(fs_, loaded.fingerprint);
  }
  settings_ = ReadConfiguration(fs_, doorTable_, bulletinTable_);
  con.ShowCentered(13, "Loading DAILY DATA LOG files!", {Color::LightRed, Color::Black});
  LoadDoorLog(fs_, doorTable_);
  LoadMonthDownloads(fs_, downloads_);

  // The start-up windows close, but for the banner; the scan's text area.
  con.CloseWindow();  // the status window
  con.CloseWindow();  // the thank-you window
  con.SetTextArea(10, 22);
  con.SetColor({Color::White, Color::Blue});

  // The scan of the callers log.
  const float callsBefore = state_.EventCounters[Event::Calls];
  const ScanResult scan = Scan(std::move(resume));
  const bool monthChanged = scan.monthChanged;
  outcome_.callsCounted = CountOf(state_.EventCounters[Event::Calls] - callsBefore);
  outcome_.callsInMonth = CountOf(state_.EventCounters[Event::Calls]);

  // The progress window, over the scan's caller line.
  con.SetColor({Color::White, Color::Black});
  con.ClearTextArea();
  con.OpenWindow(kProgressWindow);

  // The bulletin phases, each under its title.
  Phase("Making the Statistics Bulletins");
  WriteOverallStatistics(bulletins_, settings_, state_);

  Phase("Checking Time called Statistics");
  const FinishedMonth* finished = monthChanged ? &scan.finished : nullptr;
  WriteUsageBulletin(bulletins_, settings_, state_, today_, AverageDays(today_, finished));

  Phase("Reviewing New Users Information");
  WriteNewUsersBulletin(bulletins_, settings_, state_, NewUserList(fs_));
  // The save zeroes the counters of a finished month; its history line is
  // made from them later.
  const MonthlyState monthCounts = state_;
  const uint64_t savedState = SaveStateFile(fs_, state_, monthChanged);
  // Where the next run starts reading goes with the state it belongs to.
  if (scan.resume) {
    SaveScanResume(fs_, *scan.resume, savedState);
  } else {
    RemoveScanResume(fs_);
  }

  Phase("Checking Door Usages Statistics");
  RankDoorsByUse(doorTable_);
  const uint64_t doors = SaveDoorLog(fs_, doorTable_);
  WriteDoorUsage(bulletins_, settings_, doorTable_, doors);
  Release(doorTable_);

  Phase(" Reviewing Main Bulletins Read ");
  RankBulletinsForReading(con, bulletinTable_, BulletinKind::Main);
  const uint64_t bulletinRecords = SaveBulletinLog(fs_, bulletinTable_);
  WriteBulletinsRead(bulletins_, settings_, bulletinTable_, BulletinKind::Main, bulletinRecords);

  Phase(" Reviewing Door Bulletins Read ");
  RankBulletinsForReading(con, bulletinTable_, BulletinKind::Door);
  WriteBulletinsRead(bulletins_, settings_, bulletinTable_, BulletinKind::Door, BulletinLogCount(fs_));
  Release(bulletinTable_);

  Phase("Reviewing Downloaded Files List");
  SaveMonthDownloads(fs_, con, downloads_);
  con.PrintLine();
  // The month of the counts is the finished month on the run that found
  // a new month, else the month of the system date.
  WriteMostPopularFiles(bulletins_, settings_, LoadMonthTops(fs_), finished ? finished->month : today_.month);
  WriteTopDownloads(bulletins_, settings_, LoadTopThousand(fs_));
  if (monthChanged) UpdateTopThousand(fs_, con);
  downloads_ = DownloadTable();

  // The sorts' progress: one "." per range sorted.
  const auto dot = [&con] { con.Dot(); };
  Phase("   Loading This Months Users   ");
  UserTable users = LoadUserTable(fs_);

  Phase("Finding All Callers This Month ");
  RankUsers(users, UserRanking::Calls, dot);
  SaveUserTable(fs_, users);
  con.ClearTextArea();
  WriteCallersBulletin(bulletins_, settings_, users, state_);

  Phase("  Users With Most Logon Hours  ");
  RankUsers(users, UserRanking::Hours, dot);
  WriteTopUsers(bulletins_, settings_, users, UserRanking::Hours, state_);

  TopUsers top;
  Phase("  Sorting Top File Uploaders   ");
  RankUsers(users, UserRanking::Uploads, dot);
  FillTopUploaders(users, top);

  Phase("  Sorting Top File Downloaders ");
  RankUsers(users, UserRanking::Downloads, dot);
  FillTopDownloaders(users, top);
  WriteUpDownBulletin(bulletins_, settings_, top, users.userCount(), state_);

  Phase(" Searching For Top Door Users  ");
  RankUsers(users, UserRanking::DoorUses, dot);
  WriteTopUsers(bulletins_, settings_, users, UserRanking::DoorUses, state_);

  // The board's history: the finished month joins KALOHIST.CSV, and the
  // history bulletin shows it.
  if (monthChanged) {
    AppendMonthHistory(fs_, FiguresOfMonth(monthCounts, users, FullYear(scan.finished.year, today_.year),
                                           scan.finished.month, CenturyOf(today_.year)));
  }
  if (HistoryBulletinWanted(settings_)) {
    Phase("  Writing The History Bulletin ");
    WriteHistoryBulletin(bulletins_, settings_, ReadHistory(fs_));
  }

  // The month end, on the run that found the first call of a new month.
  if (monthChanged) {
    outcome_.monthEnded = scan.finished;
    outcome_.archive = disk_.HostPath(RunMonthEndCommands(fs_, settings_.callersLog, scan.finished, scan.bytesRead));
    AnnounceMonthChange(fs_, con);
  }

  // The commit point: every file the run changed, at once.
  fs_.Commit();
  outcome_.bulletinsWritten = bulletins_.written;

  // The windows close; the text area is left clear.
  con.CloseWindow();  // the progress window
  con.CloseWindow();  // the banner window
  con.ClearTextArea();
}

}  // namespace

RunOutcome AloneInTheFolder(FileSystem& fs, const std::function<void()>& work) {
  RunOutcome outcome;
  try {
    // A folder without the configuration is no board: the run stops before
    // it leaves anything there, its lock file too.
    RequireConfiguration(fs);
    const std::unique_ptr<FileLock> lock = fs.TryLock("KALOSCOP.LCK");
    if (!lock) {
      outcome.exitCode = kAnotherRunExitCode;
      outcome.error = "another Kaloscope run is in progress in this folder";
      return outcome;
    }
    work();
  } catch (const RunError& e) {
    outcome.exitCode = 1;
    outcome.error = Describe(fs, e);
  } catch (const std::bad_alloc&) {
    outcome.exitCode = 1;
    outcome.error = "out of memory";
  } catch (const std::exception& e) {
    outcome.exitCode = 1;
    outcome.error = std::string("internal error: ") + e.what();
  }
  return outcome;
}

RunOutcome RunKaloscope(FileSystem& fs, Console& console, Clock& clock, Random& random, const std::string& runId,
                        const RunOptions& options) {
  // Without a configuration the run stops with its start-up windows shown.
  if (!fs.Exists(kConfigurationFile)) ShowStartUp(console);
  // The run's changes are undone as it is left (destroyed) uncommitted;
  // what it did goes to the outcome as it goes.
  RunOutcome outcome;
  const RunOutcome alone =
      AloneInTheFolder(fs, [&] { Run(fs, console, clock, random, runId, options, outcome).Go(); });
  outcome.exitCode = alone.exitCode;
  outcome.error = alone.error;
  if (outcome.exitCode == 1) {
    // The windows stay as they are. Before the text area is set up the
    // message goes below the start-up windows, not over the banner.
    if (console.TextAreaTop() < 10) console.SetTextArea(23, Console::kRows);
    console.PrintLine({}, Echo::No);
    console.PrintLine("Kaloscope stopped: " + outcome.error, Echo::No);
  }
  // The screen as the run left it, for whoever reads it next.
  console.WriteWaitingLines();
  return outcome;
}

std::string SummaryLine(const RunOutcome& outcome, const std::string& today, double timeOfDay) {
  // The date as YYYY-MM-DD, which reads the same to every sysop.
  const int seconds = static_cast<int>(std::floor(timeOfDay));
  char clockText[16];
  std::snprintf(clockText, sizeof clockText, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
  const std::string when = "kaloscope " + Mid(today, 7, 4) + "-" + Left(today, 2) + "-" + Mid(today, 4, 2) + " " +
                           clockText;
  if (outcome.exitCode != 0) {
    return when + (StartsWith(outcome.error, "stopped ") ? " " : " stopped: ") + outcome.error;
  }
  std::string line = when + " done: " + CountText(outcome.callsCounted, "call", "calls") + " counted, " +
                     std::to_string(outcome.callsInMonth);
  std::string month;
  if (outcome.monthEnded.month != 0) {
    char year[8];
    std::snprintf(year, sizeof year, "%02d", outcome.monthEnded.year % 100);
    month = TrimBlanks(MonthName(outcome.monthEnded.month)) + " " + year;
    line += " in " + month;
  } else {
    line += " in the month so far";
  }
  line += ", " + CountText(outcome.bulletinsWritten, "bulletin", "bulletins") + " written";
  if (!month.empty()) line += "; month end: the callers log of " + month + " is kept as " + outcome.archive;
  return line;
}

}  // namespace kalo
