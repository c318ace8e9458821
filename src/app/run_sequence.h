// The run: the fixed sequence of phases from program start to the end.
#pragma once

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace kalo {

struct RunOutcome {
  // 0 done, 1 the run stopped (an error or a signal), 3 another run holds
  // the folder.
  int exitCode = 0;
  std::string error;  // the message of a run that did not end normally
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
// on an error.
RunOutcome AloneInTheFolder(FileSystem& fs, const std::function<void()>& work);

// Runs the whole sequence on the given platform, one run at a time in a
// folder (KALOSCOP.LCK), all or nothing: the run's changes to the files
// become visible together at its end (see files/run_transaction.h), and
// what an earlier run left half done is finished or undone first. A
// failure ends the run at once: the message is shown in the text area and
// returned; the windows stay as they are. `runId` (up to 6 characters of
// 0-9 and A-Z) names the run's new files.
RunOutcome RunKaloscope(FileSystem& fs, Console& console, Clock& clock, Random& random,
                        const std::string& runId = "000000", const RunOptions& options = {});

}  // namespace kalo
