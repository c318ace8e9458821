/*
 * Carries out one whole run: sets up the tables and the screen, loads state and settings, scans
 * the callers log, then writes the bulletins phase by phase. The phases pass data through the
 * shared Run, so their order matters: the door, bulletin and download tables are dropped after
 * their last phase, and the user bulletins depend on the rankings done before them. Errors leave
 * the sequence as exceptions, which RunKaloscope turns into an exit code and a message.
 */
#include "driver/run_sequence.h"

#include <exception>
#include <string>
#include <new>

#include "bulletins/statistics_bulletins.h"
#include "bulletins/writer.h"
#include "callerlog/daily_data_logs.h"
#include "callerlog/log_line_facts.h"
#include "callerlog/month_change.h"
#include "callerlog/scanner.h"
#include "config/configuration.h"
#include "config/state.h"
#include "datafiles/download_bulletins.h"
#include "datafiles/downloads.h"
#include "datafiles/ranking_bulletins.h"
#include "datafiles/users.h"
#include "driver/run.h"
#include "platform/text_file.h"

namespace kalo {

namespace {

const char* const kCopyrightLine = "Copyright (c) The Kaloscope developers - free to use and share";
const char* const kSupportLine = "Support: see the README that came with Kaloscope";
const char* const kThankYouLine = "Thank you for choosing Kaloscope!";

// Swapping with an empty temporary gives the memory back at once; clear() would keep the capacity.
// The table has no slots afterwards, so no later phase may index it.
template <typename T>
void Release(std::vector<T>& table) {
  std::vector<T>().swap(table);
}

void Phase(Run& run, const char* title) {
  run.console.ClearTextArea();
  run.console.ShowCentered(8, title, 14);
}

void RunSequence(Run& run) {
  Console& con = run.console;

  // 1. The three fixed tables, zeroed.
  run.doors = NewDoorTable();
  run.bulletins = NewBulletinTable();
  // One more than the capacity, since slots run from 0 to kTableCapacity.
  run.downloads.table.assign(kTableCapacity + 1, DownloadEntry{});
  run.downloads.downloadCount = 0;

  // 2. and 3. The start-up display.
  con.ClearScreen();
  con.HideCursor();
  con.OpenWindow(1, 1, 6, 78, 79, 2, 1, 0);
  con.ShowCentered(1, "[ Kaloscope Ver. 4.0 ]", 79);
  con.ShowCentered(2, kCopyrightLine, 79);
  con.ShowCentered(3, kSupportLine, 79);
  con.OpenWindow(20, 15, 3, 50, 30, 3, 0, 1);
  con.ShowCentered(21, kThankYouLine, 30);
  con.OpenWindow(9, 4, 6, 74, 1, 2, 0, 1);
  con.ShowCentered(10, "Complete Spitfire Callers Log Statistics Program", 14);
  con.ShowCentered(12, "Checking for presence of KALOSCOP.DAT", 11);

  // 4. to 6. State, configuration, daily data logs.
  LoadState(run);
  ReadConfiguration(run);
  LoadDailyDataLogs(run);

  // 7. and 8.
  con.CloseWindow(1);
  con.CloseWindow(1);
  con.SetTextArea(10, 22);
  con.SetColor(15, 1);

  // 9. to 11. The scan.
  {
    auto uploads = run.fs.OpenWrite("KALOUPLD.LST", WriteMode::Append);
    const std::string& logName = run.settings.CALLERS_LOG;
    // Stops with a message naming the setting, before an empty name reaches the file calls below.
    if (logName.empty()) {
      throw RunError("KALOSCOP.CFG: CALLERS_LOG is not set");
    }
    TouchFile(run.fs, logName);
    LineReader log(run.fs.OpenRead(logName), LineReader::ReadAhead::Yes, InspectLogLine);
    ScanCallersLog(run, log, *uploads);
    uploads->Close();
  }

  // 12. and 13.
  BuildAnsiSequences(run);
  con.SetColor(15, 0);
  con.ClearTextArea();
  con.OpenWindow(7, 2, 3, 78, 9, 2, 2, 0);

  // 14. The bulletin phases.
  Phase(run, "Making the Statistics Bulletins");
  WriteOverallStatistics(run);

  Phase(run, "Checking Time called Statistics");
  WriteUsageBulletin(run);

  Phase(run, "Reviewing New Users Information");
  WriteNewUsersBulletin(run);
  SaveState(run, run.MonthChanged);

  Phase(run, "Checking Door Usages Statistics");
  WriteDoorUsage(run);
  Release(run.doors);

  Phase(run, " Reviewing Main Bulletins Read ");
  WriteBulletinsRead(run, 1);

  Phase(run, " Reviewing Door Bulletins Read ");
  WriteBulletinsRead(run, 2);
  Release(run.bulletins);

  Phase(run, "Reviewing Downloaded Files List");
  SaveMonthDownloads(run);
  con.PrintLine();
  WriteMostPopularFiles(run);
  WriteTopDownloads(run);
  // Runs only when the month has changed, and has to come before the download table is released.
  if (run.MonthChanged == 1) UpdateTopThousand(run);
  Release(run.downloads.table);

  Phase(run, "   Loading This Months Users   ");
  LoadUserTable(run);

  Phase(run, "Finding All Callers This Month ");
  RankUsers(run, 1);
  // Saved while the order is by calls, so the file keeps that order; the later rankings rearrange
  // only the table in memory.
  SaveUserTable(run);
  con.ClearTextArea();
  WriteCallersBulletin(run);

  Phase(run, "  Users With Most Logon Hours  ");
  RankUsers(run, 2);
  // Chooses its bulletin from the sortMode that RankUsers stored: 2 here gives the hours list, 5
  // further down the door list.
  WriteTopUsers(run);

  Phase(run, "  Sorting Top File Uploaders   ");
  RankUsers(run, 3);
  // Copies the first ten users out now, because the next RankUsers reorders the table.
  FillTopUploaders(run);

  Phase(run, "  Sorting Top File Downloaders ");
  RankUsers(run, 4);
  FillTopDownloaders(run);
  // Needs both halves of users.top: slots 1 to 10 from the uploads ranking, 11 to 20 from the
  // downloads one.
  WriteUpDownBulletin(run);

  Phase(run, " Searching For Top Door Users  ");
  RankUsers(run, 5);
  WriteTopUsers(run);

  // 15. The month end.
  if (run.MonthChanged == 1) {
    RunMonthEndCommands(run);
    AnnounceMonthChange(run);
  }

  // 16.
  con.CloseWindow(1);
  con.CloseWindow(1);
  con.ClearTextArea();
}

}  // namespace

// Run is built inside the try, so a failure in its constructor is reported too. It is already
// destroyed when a handler runs, so the message below uses only the console passed in.
RunOutcome RunKaloscope(FileSystem& fs, Console& console, Clock& clock, Random& random) {
  RunOutcome outcome;
  try {
    Run run(fs, console, clock, random);
    RunSequence(run);
  } catch (const RunError& e) {
    outcome.exitCode = 1;
    outcome.error = e.what();
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler must stay above the general one.
    outcome.exitCode = 1;
    outcome.error = "out of memory";
  } catch (const std::exception& e) {
    outcome.exitCode = 1;
    outcome.error = std::string("internal error: ") + e.what();
  }
  if (outcome.exitCode != 0) {
    // The windows stay as they are. Before the text area is set up (step
    // 8) the message goes below the start-up windows, not over the banner.
    if (console.TextAreaTop() < 10) console.SetTextArea(23, Console::kRows);
    console.PrintLine({}, Echo::No);
    console.PrintLine("Kaloscope stopped: " + outcome.error, Echo::No);
  }
  return outcome;
}

}  // namespace kalo
