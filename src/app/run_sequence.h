// The run: the fixed sequence of phases from program start to the end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/board_files.h"
#include "model/month_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace kalo {

struct RunOutcome {
  // 0 done, 1 the run stopped (an error or a signal), 3 another run holds
  // the folder.
  int exitCode = 0;
  std::string error;  // the message of a run that did not end normally

  // What the run did, for its summary.
  int callsCounted = 0;      // the calls this run counted
  int callsInMonth = 0;      // the month's calls after it (at a month end, the finished month's)
  int bulletinsWritten = 0;  // bulletins written, each a .BBS and a .CLR file
  FinishedMonth monthEnded;  // the month a month end finished; month 0 when none did
  std::string archive;       // where that month's callers log is kept, as the host names it

  // What the sysop should know of a run even when it went well (an earlier
  // run finished or undone, a callers log created empty), in order.
  std::vector<std::string> warnings;
};

struct RunOptions {
  // The scan reads the callers log from its first line instead of from
  // where the last run's scan stopped: the results are the same, and this
  // checks that they are.
  bool readWholeLog = false;
};

// The exit code of a run that found another run at work in the folder.
constexpr int kAnotherRunExitCode = 3;

// Runs `work` as the one run at work in the folder (KALOSCOP.LCK; the
// system lets go of the lock when the process ends, however it ends):
// exit code 3 when another holds it, 1 with the message when `work` stops
// on an error, or at once, leaving no file, when the folder has no
// KALOSCOP.CFG.
RunOutcome AloneInTheFolder(FileSystem& fs, const std::function<void()>& work);

// Finishes or undoes what an earlier run left half done (its journal) on
// the board's own files; what the sysop is told of it, or nullptr when no
// run left anything.
const char* RecoverEarlierRun(FileSystem& disk, const BoardFiles& board);

// Runs the whole sequence on the given platform, one run at a time in a
// folder (KALOSCOP.LCK), all or nothing: the run's changes to the files
// become visible together at its end (see files/run_transaction.h), and
// what an earlier run left half done is finished or undone first. A
// failure ends the run at once: the message is shown in the text area and
// returned; the windows stay as they are. `runId` (up to 6 characters of
// 0-9 and A-Z) names the run's new files.
RunOutcome RunKaloscope(FileSystem& fs, Console& console, Clock& clock, Random& random,
                        const std::string& runId = "000000", const RunOptions& options = {});

// The one line that ends a run's output: when it started (`today` as
// MM-DD-YYYY, `timeOfDay` in seconds), and what it did or why it stopped.
std::string SummaryLine(const RunOutcome& outcome, const std::string& today, double timeOfDay);

}  // namespace kalo
