// kaloscope --rebuild-history: KALOHIST.CSV worked out again from the
// finished months' callers logs that the month ends kept.
#pragma once

#include <functional>
#include <string>

#include "app/run_sequence.h"
#include "files/history_file.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace kalo {

// Counts the archived callers log `archive` (a path on `disk`) as the run
// that finished its month did: from nothing counted, with the settings of
// KALOSCOP.CFG, on a scratch copy of the board that changes none of its
// files (nor sees the month under way's), to the first call of the next
// month. The figures are for `month` of the four-digit `year`, the month
// the archive is named for.
MonthFigures CountArchivedMonth(FileSystem& disk, const std::string& archive, int year, int month);

// Finds the archives of the finished months beside the callers log
// (Jan93.LOG, and Jan93_1.LOG ... for a month finished twice), in date
// order, a two-digit year taken as the latest such year up to today's; the
// month of an archive that KALOHIST.CSV has a line for is kept as the line
// has it, every other one is counted (CountArchivedMonth), and its line
// joins the file in date order. The file is written in one step, under the
// lock of a run and through its journal, so that it is never left half
// written. `progress` hears one line per archive. Exit codes as a run's.
RunOutcome RebuildHistory(FileSystem& disk, Clock& clock, const std::function<void(const std::string&)>& progress,
                          const std::string& runId = "000000");

}  // namespace kalo
