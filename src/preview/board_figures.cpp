/*
 * Gathers the figures for the board's site into one structure. The configuration comes first, then
 * the monthly state, whose first-call date picks the month that the user table is figured for. An
 * empty date string stands for "no call yet" and leaves today's month in place. The two top lists
 * are ranked on copies and cut off at the same length.
 */
#include "preview/board_figures.h"

#include <algorithm>

#include "files/configuration_file.h"
#include "files/download_logs.h"
#include "files/state_file.h"
#include "files/user_file.h"
#include "model/tables.h"
#include "text/basic_text.h"
#include "text/calendar.h"
#include "text/hours_text.h"
#include "text/number_text.h"

namespace kalo::preview {

namespace {

constexpr size_t kTopShown = 10;

std::string TrimmedField(const char* field, size_t width) {
  std::string text(field, width);
  // The field is taken at its full width, with no terminator needed; NULs become blanks so that
  // the trim removes either kind of padding.
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return TrimBlanks(text);
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

const char* const kWeekdays[7] = {"SUN", "MON", "TUE", "WED", "THR", "FRI", "SAT"};

std::string IsoDate(float dateNumber, int systemYear) {
  // Written as a negated test so that a NaN, like zero or a negative number, gives the empty
  // string.
  if (!(dateNumber > 0)) return {};
  const std::string d = DateDigits(dateNumber);
  const int year = FullYear(static_cast<int>(TextToNumber(Mid(d, 1, 2))), systemYear);
  // Mid counts from 1: in "950307" the month "03" starts at 3 and the day "07" at 5.
  return std::to_string(year) + "-" + Mid(d, 3, 2) + "-" + Mid(d, 5, 2);
}

BoardFigures ReadBoardFigures(FileSystem& board, const RunDate& today) {
  BoardFigures b;
  DoorTable doors = NewDoorTable();
  BulletinTable bulletins = NewBulletinTable();
  const Settings settings = ReadConfiguration(board, doors, bulletins);
  b.board = settings.bbsName;
  b.displayDir = settings.displayDir;
  b.today = std::to_string(today.year) + "-" + TwoDigits(today.month) + "-" + TwoDigits(today.day);

  b.state = LoadStateFile(board, today.day).state;
  const MonthlyState& st = b.state;
  b.firstCall = IsoDate(st.PeriodStartDate, today.year);
  b.lastCall = IsoDate(st.LastCallDate, today.year);

  // The month of the month's first call; before it, today's month.
  int year = today.year, month = today.month;
  if (!b.firstCall.empty()) {
    // The string is YYYY-MM-DD, so the year is the four characters at 0 and the month the two at
    // 5.
    year = static_cast<int>(TextToNumber(b.firstCall.substr(0, 4)));
    month = static_cast<int>(TextToNumber(b.firstCall.substr(5, 2)));
  }
  UserTable users = LoadUserTable(board);
  b.month = FiguresOfMonth(st, users, year, month, CenturyOf(today.year));

  // Weekday slot d holds days d, d + 7 ... of the month.
  const int first = FirstWeekdayOfMonth(st.PeriodStartDate, CenturyOf(today.year));
  for (int d = 1; d <= 7; ++d) {
    // Adding 6 modulo 7 turns Saturday-first into Sunday-first. If the month starts on a Saturday
    // (first = 0), slot 1 gives weekday 0 and goes to index 6, "SAT"; slot 2 gives 1 and goes to
    // index 0, "SUN".
    const int weekday = (d - 1 + first) % 7;  // 0 Saturday, 1 Sunday ...
    b.callsByWeekday[(weekday + 6) % 7] += static_cast<int64_t>(st.WeekdayCalls[d]);
  }

  // The last run left KALOUSER.LOG ranked by calls; of equal calls the
  // file's order stays, as the callers bulletin shows them.
  std::vector<UserRecord> ranked(users.slots.begin() + 1, users.slots.end());
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const UserRecord& a, const UserRecord& c) { return a.calls > c.calls; });
  for (const UserRecord& r : ranked) {
    // The list runs downwards, so the first count of zero or less ends it, and fewer than ten may
    // be shown.
    if (b.topCallers.size() == kTopShown || r.calls <= 0) break;
    b.topCallers.push_back({TrimmedField(r.userName, sizeof r.userName), r.calls,
                            TrimBlanks(HoursText(r.minutesOnline))});
  }

  // KALODN01.LOG, likewise ranked by the last run.
  const MonthTops tops = LoadMonthTops(board);
  // Copies entries 1 to 20; the end pointer is exclusive and entry 0 is left out.
  std::vector<DownloadEntry> files(tops.thisMonth + 1, tops.thisMonth + 21);
  std::stable_sort(files.begin(), files.end(), [](const DownloadEntry& a, const DownloadEntry& c) {
    return a.timesDownloaded > c.timesDownloaded;
  });
  for (const DownloadEntry& e : files) {
    if (b.topDownloads.size() == kTopShown || e.timesDownloaded <= 0) break;
    b.topDownloads.push_back({TrimmedField(e.fileName, sizeof e.fileName), e.timesDownloaded});
  }

  b.history = ReadHistory(board);
  return b;
}

}  // namespace kalo::preview
