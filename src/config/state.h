// The month's counters and the scan's resume point (KALOSCOP.DAT).
#pragma once

namespace kalo {

struct Run;

struct MonthlyState {
  float EventCounters[67] = {};  // 1 to 66 used
  float BaudCalls[11] = {};
  float WeekdayCalls[8] = {};
  float HourlyCalls[24] = {};
  float LastCallerNumber = 0;
  float HighestCallerNumber = 0;
  float PeriodStartDate = 0;  // YYMMDD
  float PeriodStartTime = 0;  // HHMM
  float LastCallDate = 0;     // YYMMDD
  float HighestRunDay = 0;
};

// Loads KALOSCOP.DAT (created empty when missing) and, when a state was
// found, KALOBULL.LOG and KALODOOR.LOG into their tables.
void LoadState(Run& run);
// Writes KALOSCOP.DAT whole; with monthChanged 1 the counters are zeroed.
void SaveState(Run& run, int monthChanged);

}  // namespace kalo
