// KALOSCOP.DAT: the month's counters and the scan's resume point, a DOS
// text file of nine lines of comma-separated numbers.
#pragma once

#include <cstdint>
#include <string>

#include "model/month_state.h"
#include "platform/file_system.h"

namespace kalo {

struct LoadedState {
  MonthlyState state;
  // False when there is no state of a month to go on with (no file, or a
  // first line without a last caller): the month starts from zero.
  bool found = false;
  // Of the file's bytes, as SaveStateFile gives it for the bytes it writes:
  // tells the state a run saved from any other.
  uint64_t fingerprint = 0;
};

// Loads KALOSCOP.DAT. With a state found, HighestRunDay is raised to
// `todayDay` when that is higher. Stops the run (RunError) when the file is
// empty, when its first line holds no number, or when it ends before its
// 92nd value after the first line.
LoadedState LoadStateFile(FileSystem& fs, int todayDay);

// Writes KALOSCOP.DAT whole from `state`; for the run that finds a new
// month the counters are zeroed first (in `state` too) and the period and
// last-call lines are written as "0,0,0" and "0,0". Returns the
// fingerprint of the bytes written.
uint64_t SaveStateFile(FileSystem& fs, MonthlyState& state, bool monthChanged);

// The month end: the month's counters are gone, so that the next run
// starts the new month from nothing. Returns the file's name, for the
// notice.
std::string DeleteStateFile(FileSystem& fs);

}  // namespace kalo
