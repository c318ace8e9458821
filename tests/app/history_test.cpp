// The board's history through whole runs: a board that takes calls while
// runs count them goes through three month ends; each adds one line to
// KALOHIST.CSV with the figures its bulletins show, and the history
// counted again from the three archives is the same.

#include <gtest/gtest.h>

#include <map>
#include <algorithm>
#include <string>
#include <vector>

#include "app/history_rebuild.h"
#include "files/history_file.h"
#include "platform/scratch_file_system.h"
#include "text/basic_text.h"
#include "text/calendar.h"
#include "test_support.h"

namespace kalo {
namespace {

using testing::Dos;
using testing::MemoryRun;

// The lines of a DOS text file.
std::vector<std::string> ReadAllLinesOf(const std::string& file) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(file.substr(at, end - at));
  }
  return lines;
}

const char* const kNames[] = {"ANN LEE", "BOB KING", "CY YOUNG", "DORA DIAZ", "ED WOOD"};

// Call `n` of a month of 1993: who calls, when and what they do change
// from call to call and month to month, so that no two callers tie for
// the most calls or hours.
std::string Call(int n, int month, int day) {
  const std::string name = n % 3 == 0 ? kNames[month % 5] : kNames[(n * 7 + month) % 5];
  const int hour = (n * 5 + month) % 24;
  const std::string hh = (hour < 10 ? "0" : "") + std::to_string(hour);
  const std::string date = "0" + std::to_string(month) + "-" + (day < 10 ? "0" : "") + std::to_string(day) + "-93";
  const int minutes = 5 + (n * 13 + month) % 40;
  std::vector<std::string> lines = {
      "CALLER # " + std::to_string(1000 + 100 * month + n),
      name + " called at " + hh + ":02:00 on " + date + (n % 4 == 0   ? " at 9600 Baud."
                                                                  : n % 7 == 0 ? " at 28800 Baud."
                                                                               : " at 2400 Baud."),
  };
  if (n % 2 == 0) lines.push_back("ANSI Color Graphics selected");
  const std::vector<std::string> events = {
      "Download  C:\\FILES\\GAME" + std::to_string(n % 3) + ".ZIP  Zmodem",
      "Public message entered",
      "Executed Door TW2002 at " + hh + ":05:00",
      "Bulletin #   1 read at " + hh + ":06:00",
      "Uploaded NEW" + std::to_string(n) + ".ZIP 1234 bytes",
      "  A new file",
      "Comment to sysop left",
      "Door Bulletin #   2 read at " + hh + ":07:00",
  };
  for (int e = 0; e < (n + month) % 4; ++e) lines.push_back(events[static_cast<size_t>((n + e * 3) % 8)]);
  if (n % 5 == 1) lines.push_back("NEW USER");
  lines.push_back(name + " off at " + hh + ":" + (minutes + 2 < 10 ? "0" : "") + std::to_string(minutes + 2) + ":00");
  lines.push_back("----------------------------------------");
  return Dos(lines);
}

// The month's calls, a few a day over its first four weeks.
std::vector<std::string> CallsOf(int month, int calls) {
  std::vector<std::string> out;
  for (int n = 1; n <= calls; ++n) out.push_back(Call(n, month, 1 + (n * 27) / (calls + 1)));
  return out;
}

// What the finished month's bulletins show, in the history's terms.
MonthFigures FromBulletins(const MemoryRun& r) {
  MonthFigures f;
  const std::string stats = r.File("DISPLAY\\STATS.BBS");
  auto after = [&stats](const std::string& label, size_t from = 0) -> int64_t {
    const size_t at = stats.find(label, from);
    return at == std::string::npos ? -1 : std::stoll(stats.substr(at + label.size()));
  };
  f.calls = after(" Statistics for");
  f.newUsers = std::max<int64_t>(0, after("New Users ="));
  f.downloads = after("Files Downloaded");
  f.uploads = after("Files Uploaded");
  f.messages = after("Entered Public") + after("Entered Private") + after("Comment To Sysop");
  f.doors = after("Doors Entered");
  // Door bulletins in the middle column, main bulletins on the right.
  f.doorBulletinsRead = after("Bulletins Read");
  f.mainBulletinsRead = after("Bulletins Read", stats.find("Bulletins Read") + 1);

  // The largest count of the hours and of the days: of equals, the first
  // hour of the day and the first row of days. Each figure is a bar, the
  // share and the count: "**** 12% (34)".
  const std::string time = r.File("DISPLAY\\TIME.BBS");
  auto countAfter = [&time](const std::string& label) -> int64_t {
    size_t at = time.find(label);
    if (at == std::string::npos) return -1;
    for (at += label.size(); at < time.size() && (time[at] == '*' || time[at] == ' '); ++at) {
    }
    while (at < time.size() && time[at] >= '0' && time[at] <= '9') ++at;
    return time.compare(at, 3, "% (") == 0 ? std::stoll(time.substr(at + 3)) : -1;
  };
  int64_t most = 0;
  for (int h = 0; h < 24; ++h) {
    const int64_t calls = countAfter((h < 10 ? "0" : "") + std::to_string(h) + ":00 ");
    if (calls > most) most = calls, f.busiestHour = h;
  }
  std::vector<std::pair<size_t, std::string>> rows;
  for (const char* day : {"SUN", "MON", "TUE", "WED", "THR", "FRI", "SAT"}) {
    rows.push_back({time.find(std::string(day) + " "), day});
  }
  std::sort(rows.begin(), rows.end());
  most = 0;
  for (const auto& [at, day] : rows) {
    const int64_t calls = countAfter(day + " ");
    if (calls > most) most = calls, f.busiestWeekday = day;
  }
  const char* const speeds[] = {"Local-> ", "300---> ", "1200--> ", "2400--> ", "4800--> ",
                                "9600--> ", "12000-> ", "14400-> ", "16800-> ", "19200+> "};
  for (int k = 0; k < kShownSpeedClasses; ++k) f.speedCalls[k] = std::max<int64_t>(0, countAfter(speeds[k]));

  // The callers, most calls first, each row a name filled with 249s.
  const std::vector<std::string> callers = ReadAllLinesOf(r.File("DISPLAY\\CALLERS.BBS"));
  f.callers = static_cast<int64_t>(callers.size()) - 3;
  if (f.callers > 0) {
    std::string name = callers[3].substr(0, 30);
    f.topCaller = TrimBlanks(name.substr(0, name.find('\xF9')));
    f.topCallerCalls = std::stoll(callers[3].substr(30));
  }
  const std::vector<std::string> top = ReadAllLinesOf(r.File("DISPLAY\\TOPHOURS.BBS"));
  if (top.size() > 1) {
    f.topHoursCaller = TrimBlanks(top[1].substr(0, 30));
    const size_t open = top[1].rfind('(');
    f.topHoursCallerHours = top[1].substr(open + 1, top[1].size() - open - 2);
  }
  return f;
}

// The figures that the bulletins show, side by side.
std::string Shown(const MonthFigures& f) {
  std::string text = std::to_string(f.calls) + " calls, " + std::to_string(f.callers) + " callers, " +
                     std::to_string(f.newUsers) + " new, " + std::to_string(f.downloads) + " down, " +
                     std::to_string(f.uploads) + " up, " + std::to_string(f.messages) + " msgs, " +
                     std::to_string(f.doors) + " doors, " + std::to_string(f.mainBulletinsRead) + "/" +
                     std::to_string(f.doorBulletinsRead) + " bulletins, hour " + std::to_string(f.busiestHour) +
                     ", " + f.busiestWeekday + ", speeds";
  for (int64_t s : f.speedCalls) text += " " + std::to_string(s);
  return text + ", top " + f.topCaller + " " + std::to_string(f.topCallerCalls) + ", " + f.topHoursCaller + " " +
         f.topHoursCallerHours;
}

struct Board {
  MemoryRun r;
  Board() {
    r.fs.AddFolder("SF");
    r.fs.AddFolder("DISPLAY");
    r.fs.SetFile("KALOSCOP.CFG", Dos({"BBSNAME=The History Board", "CALLERS_LOG=SF\\CALLERS.LOG",
                                      "DISPLAY_DIR=DISPLAY", "STATS_BULL=STATS", "TIME_BULL=TIME",
                                      "ALL_CALLER_BULL=CALLERS", "TOP_HOUR_USER_BULL=TOPHOURS",
                                      "HISTORY_BULL=HISTORY"}));
    r.fs.SetFile("SF\\CALLERS.LOG", "");
  }
  // The board takes calls; a run follows.
  void Calls(const std::vector<std::string>& calls, const std::string& today) {
    std::string log = r.File("SF\\CALLERS.LOG");
    for (const std::string& c : calls) log += c;
    r.fs.SetFile("SF\\CALLERS.LOG", log);
    ASSERT_EQ(r.Go(today).exitCode, 0) << r.outcome.error;
  }
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& [key, bytes] : r.fs.Files()) files[key] = *bytes;
    return files;
  }
};

TEST(History, ThreeMonthEndsEachAddTheLineTheirBulletinsShowAndTheArchivesGiveTheSame) {
  Board b;
  std::vector<std::string> lines;
  const int sizes[] = {17, 23, 14};
  for (int k = 0; k < 3; ++k) {
    const int month = 3 + k;
    SCOPED_TRACE("month " + std::to_string(month));
    const std::vector<std::string> calls = CallsOf(month, sizes[k]);
    const size_t half = calls.size() / 2;
    const std::string mm = "0" + std::to_string(month);
    // Two runs in the month while the board takes calls, then the next
    // month's first call and the run that finds it.
    b.Calls({calls.begin(), calls.begin() + static_cast<long>(half)}, mm + "-14-1993");
    b.Calls({calls.begin() + static_cast<long>(half), calls.end()}, mm + "-28-1993");
    ASSERT_EQ(ReadAllLinesOf(b.r.File("KALOHIST.CSV")), lines) << "a run within the month adds no line";
    b.Calls({Call(0, month + 1, 1)}, "0" + std::to_string(month + 1) + "-01-1993");

    const std::vector<std::string> now = ReadAllLinesOf(b.r.File("KALOHIST.CSV"));
    ASSERT_EQ(now.size(), static_cast<size_t>(k) + 2) << "one line a month";
    EXPECT_EQ(now[0], HistoryHeader());
    if (k > 0) {
      EXPECT_EQ(std::vector<std::string>(now.begin(), now.end() - 1), lines);
    }
    lines = now;
    const MonthFigures line = ParseHistory(now).back();
    EXPECT_EQ(line.year, 1993);
    EXPECT_EQ(line.month, month);
    EXPECT_EQ(Shown(line), Shown(FromBulletins(b.r)));
    // The first call of the month, made on the run that finished the month
    // before, counts in this one.
    EXPECT_EQ(line.calls, sizes[k] + (k > 0 ? 1 : 0));
    // The history bulletin of the month end shows the month it finished.
    const std::string bulletin = b.r.File("DISPLAY\\HISTORY.BBS");
    EXPECT_EQ(bulletin.substr(bulletin.find("\r\n", bulletin.find("Uplds")) + 2, 9),
              " " + TrimBlanks(Left(MonthName(month), 3)) + " 1993");
  }
  // A run of June, which finishes no month, adds nothing.
  b.Calls({Call(1, 6, 2)}, "06-02-1993");
  EXPECT_EQ(ReadAllLinesOf(b.r.File("KALOHIST.CSV")), lines);

  // The history counted again from the three archives, from no file.
  const std::string made = b.r.File("KALOHIST.CSV");
  const auto others = [&b] {
    auto files = b.Files();
    files.erase("KALOHIST.CSV");
    return files;
  };
  const auto before = others();
  b.r.fs.Remove("KALOHIST.CSV");
  FixedClock clock("06-02-1993");
  {
    // Where the folder cannot be listed, every archive's name is asked
    // after: the same months.
    ScratchFileSystem unlisted(b.r.fs, [](const std::string&) { return true; });
    ASSERT_EQ(RebuildHistory(unlisted, clock, [](const std::string&) {}).exitCode, 0);
    EXPECT_EQ(*unlisted.Written("KALOHIST.CSV"), made);
  }
  std::vector<std::string> progress;
  auto hear = [&progress](const std::string& line) { progress.push_back(line); };
  RunOutcome out = RebuildHistory(b.r.fs, clock, hear);
  ASSERT_EQ(out.exitCode, 0) << out.error;
  EXPECT_EQ(b.r.File("KALOHIST.CSV"), made);
  EXPECT_EQ(progress, (std::vector<std::string>{"Mar93.LOG  March 1993      17 calls counted",
                                                "Apr93.LOG  April 1993      24 calls counted",
                                                "May93.LOG  May 1993        15 calls counted"}));
  EXPECT_EQ(others(), before) << "the rebuild changed a file of the board";

  // Again, and after the month ends: every month is there, nothing changes.
  progress.clear();
  out = RebuildHistory(b.r.fs, clock, hear);
  ASSERT_EQ(out.exitCode, 0) << out.error;
  EXPECT_EQ(b.r.File("KALOHIST.CSV"), made);
  EXPECT_EQ(progress.size(), 3u);
  EXPECT_NE(progress[1].find("kept as KALOHIST.CSV has it"), std::string::npos) << progress[1];

  // A month the sysop changed by hand stays so; a month the file lacks is
  // counted and goes into its place by date.
  const std::string edited = "1993-05,9999,1,2,3.0,4,5,6,7,8,9,,,,,,,,,,,,A SYSOP,1,,0.0";
  b.r.fs.SetFile("KALOHIST.CSV", Dos({lines[0], lines[1], edited}));
  out = RebuildHistory(b.r.fs, clock, hear);
  ASSERT_EQ(out.exitCode, 0) << out.error;
  EXPECT_EQ(b.r.File("KALOHIST.CSV"), Dos({lines[0], lines[1], lines[2], edited}));
}

TEST(History, TheRebuildWaitsForNoRunAndChangesNothingWhenItStops) {
  Board b;
  const std::vector<std::string> calls = CallsOf(3, 12);
  b.Calls(calls, "03-28-1993");
  b.Calls({Call(0, 4, 1)}, "04-01-1993");
  const std::string made = b.r.File("KALOHIST.CSV");
  b.r.fs.Remove("KALOHIST.CSV");
  FixedClock clock("04-01-1993");
  auto quiet = [](const std::string&) {};
  {
    const std::unique_ptr<FileLock> run = b.r.fs.TryLock("KALOSCOP.LCK");
    EXPECT_EQ(RebuildHistory(b.r.fs, clock, quiet).exitCode, kAnotherRunExitCode);
    EXPECT_FALSE(b.r.Has("KALOHIST.CSV"));
  }
  // A history that cannot be written: nothing of the rebuild stays.
  b.r.fs.SetFile("KALOHIST.CSV", "");
  b.r.fs.SetReadOnly("KALOHIST.CSV");
  const auto before = b.Files();
  const RunOutcome out = RebuildHistory(b.r.fs, clock, quiet);
  EXPECT_EQ(out.exitCode, 1);
  EXPECT_NE(out.error.find("KALOHIST.CSV"), std::string::npos) << out.error;
  EXPECT_EQ(b.Files(), before);
  b.r.fs.SetReadOnly("KALOHIST.CSV", false);
  EXPECT_EQ(RebuildHistory(b.r.fs, clock, quiet).exitCode, 0);
  EXPECT_EQ(b.r.File("KALOHIST.CSV"), made);
}

}  // namespace
}  // namespace kalo
