// The state of one run: the platform it runs on, the settings, the month's
// counters, the three fixed tables, the user tables and the bulletin
// writer's state. Owned by the run sequence and passed by reference.
#pragma once

#include <string>
#include <vector>

#include "bulletins/writer.h"
#include "config/settings.h"
#include "config/state.h"
#include "datafiles/download_entry.h"
#include "datafiles/user_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace kalo {

struct Run {
  Run(FileSystem& fs, Console& console, Clock& clock, Random& random)
      : fs(fs), console(console), clock(clock), random(random), today(clock.Today()) {}

  FileSystem& fs;
  Console& console;
  Clock& clock;
  Random& random;
  std::string today;  // the system date, MM-DD-YYYY, read once at start

  Settings settings;
  MonthlyState state;

  std::vector<DoorEntry> doors;          // slots 0 to 1000
  std::vector<BulletinEntry> bulletins;  // slots 0 to 1000
  DownloadTables downloads;              // table slots 0 to 1000

  int MonthChanged = 0;
  // Month and two-digit year of the last call of the finished month, as
  // the scan left them (read by the month end).
  float PreviousMonth = 0;
  float PreviousYear = 0;

  BulletinWriter writer;
  UserTables users;
};

// Today's day of the month (characters 4 and 5 of MM-DD-YYYY).
int TodayDay(const Run& run);
// Today's month (characters 1 and 2).
int TodayMonth(const Run& run);
// Today's year (the last four characters).
int TodayYear(const Run& run);

}  // namespace kalo
