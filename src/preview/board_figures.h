// What the board's site shows, read from the board's own files: this
// month so far (KALOSCOP.DAT, KALOUSER.LOG, KALODN01.LOG) and the finished
// months (KALOHIST.CSV).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/history_file.h"
#include "model/month_state.h"
#include "model/run_date.h"
#include "platform/file_system.h"

namespace kalo::preview {

struct TopCaller {
  std::string name;  // code page 437, without the blanks after it
  int64_t calls = 0;
  std::string hours;  // as the bulletins show them: "1.5", ".7"
};

struct TopDownload {
  std::string file;  // code page 437, without the blanks after it
  int64_t downloads = 0;
};

struct BoardFigures {
  std::string board;       // BBSNAME, code page 437
  std::string displayDir;  // DISPLAY_DIR, where the bulletins are ("" for the board's folder)
  std::string today;  // YYYY-MM-DD
  // This month so far, figured as the history figures a finished month.
  MonthFigures month;
  MonthlyState state;
  std::string firstCall;  // YYYY-MM-DD of the month's first and last call; "" before the first call
  std::string lastCall;
  int64_t callsByWeekday[7] = {};  // Sunday first
  std::vector<TopCaller> topCallers;      // the most calls first, at most 10
  std::vector<TopDownload> topDownloads;  // the most downloads first, at most 10
  std::vector<MonthFigures> history;      // the lines of KALOHIST.CSV, in its order
};

// The weekday labels of callsByWeekday: "SUN" ... "SAT".
extern const char* const kWeekdays[7];

// Reads the board's files through `board` (which the caller makes read
// only); `today` gives the century of two-digit years. Throws RunError when
// KALOSCOP.CFG is missing or a file cannot be read.
BoardFigures ReadBoardFigures(FileSystem& board, const RunDate& today);

// A date number YYMMDD as YYYY-MM-DD ("" for 0), the year taken as the
// latest one with those two digits up to `systemYear`.
std::string IsoDate(float dateNumber, int systemYear);

}  // namespace kalo::preview
