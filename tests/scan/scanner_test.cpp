// The callers-log scan: which calls are counted, in which counters, the
// caller's totals in KALOUSER.LOG, and what the screen shows.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scan_rig.h"
#include "testing/faulty_file_system.h"
#include "text/basic_text.h"
#include "text/coding.h"

namespace kalo::testing {
namespace {

const char* const kRule = "------------------------------------------------";

// Three calls of June 1993: John Smith twice, Mary Jones once past midnight.
std::string FirstLog() {
  return Dos({">>> This callers log was started at 00:00 on 06-01-93. <<<",
              "CALLER # 101",
              "John Smith called at 10:15:30 on 06-01-93 at 2400 Baud.",
              "ANSI Color Graphics enabled",
              "Downloaded C:\\FILES\\TETRIS.ZIP 12345 bytes",
              "John Smith logged off at 10:45:40",
              kRule,
              "CALLER # 102",
              "Mary Jones called at 23:50:10 on 06-28-93 at 14400 Baud.",
              "Public message to ALL",
              "Mary Jones logged off at 00:05:10",
              kRule,
              "CALLER # 103",
              "John Smith called at 09:00:00 on 06-29-93 Local.",
              "John Smith logged off at 09:00:00"});
}

// The same log with two more calls: Mary again, and Bob Brown, new.
std::string GrownLog() {
  return FirstLog() + Dos({kRule,
                           "CALLER # 104",
                           "Mary Jones called at 11:00:00 on 06-30-93 at 9600 Baud.",
                           "Mary Jones logged off at 11:20:59",
                           "CALLER # 105",
                           "Bob Brown called at 12:00:00 on 06-30-93 at 2400 BPS.",
                           "NEW USER"});
}

void ExpectUser(const UserRecord& r, const std::string& name, int calls, float minutes) {
  EXPECT_EQ(NameOf(r), PadOrCut(name, 30));
  EXPECT_EQ(r.calls, calls) << name;
  EXPECT_EQ(r.minutesOnline, minutes) << name;
}

bool SameState(const MonthlyState& a, const MonthlyState& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The row holding `text`, 0 when no row does.
int RowWith(const ScanRig& rig, const std::string& text) {
  for (int r = 1; r <= Console::kRows; ++r) {
    if (rig.console.RowText(r).find(text) != std::string::npos) return r;
  }
  return 0;
}

TEST(Scanner, FirstRunCountsEveryCall) {
  ScanRig rig;
  rig.settings.localCalls = true;
  rig.Scan(FirstLog());
  const MonthlyState& st = rig.state;

  EXPECT_EQ(st.EventCounters[Event::Calls], 3);
  EXPECT_EQ(st.EventCounters[Event::AnsiCalls], 1);
  EXPECT_EQ(st.EventCounters[Event::PublicMessages], 1);
  EXPECT_EQ(st.EventCounters[Event::FilesDownloaded], 1);
  EXPECT_EQ(st.HourlyCalls[10], 1);
  EXPECT_EQ(st.HourlyCalls[23], 1);
  EXPECT_EQ(st.HourlyCalls[9], 1);
  EXPECT_EQ(st.WeekdayCalls[1], 2);  // the 1st and the 29th
  EXPECT_EQ(st.WeekdayCalls[7], 1);  // the 28th
  EXPECT_EQ(st.BaudCalls[3], 1);     // 2400
  EXPECT_EQ(st.BaudCalls[7], 1);     // 14400 read as 4400
  EXPECT_EQ(st.BaudCalls[0], 1);     // local
  EXPECT_EQ(st.LastCallerNumber, 103);
  EXPECT_EQ(st.HighestCallerNumber, 103);
  EXPECT_EQ(st.PeriodStartDate, 930601);
  EXPECT_EQ(st.PeriodStartTime, 1015);
  EXPECT_EQ(st.LastCallDate, 930629);
  EXPECT_EQ(RowWith(rig, "Searching Log"), 0);

  // John's second call is still pending at the end of the log and is
  // written too. 30 minutes, then 0 (logon and logoff at the same second);
  // Mary's call ran past midnight, 15 minutes.
  std::string users = rig.File("KALOUSER.LOG");
  ASSERT_EQ(users.size(), 2 * kUserRecordSize);
  UserRecord john = UserAt(users, 1), mary = UserAt(users, 2);
  ExpectUser(john, "John Smith", 2, 30);
  EXPECT_EQ(john.filesDownloaded, 1);
  ExpectUser(mary, "Mary Jones", 1, 15);
  EXPECT_EQ(mary.messagesLeft, 1);
}

TEST(Scanner, SecondRunOverTheSameLogCountsNothing) {
  ScanRig rig;
  rig.settings.localCalls = true;
  rig.Scan(FirstLog());
  MonthlyState before = rig.state;
  std::string users = rig.File("KALOUSER.LOG");
  int downloads = rig.downloads[1].timesDownloaded;

  rig.console.ClearTextArea();
  rig.Scan(FirstLog());
  EXPECT_TRUE(SameState(before, rig.state));
  EXPECT_EQ(rig.File("KALOUSER.LOG"), users);
  EXPECT_EQ(rig.downloads[1].timesDownloaded, downloads);

  // The log's first line, then the notice once and the number of each call
  // passed over, redrawn in place in a new colour: 101 in colour 1, then
  // 102 in colour 2 (103 is the last call, nothing follows it).
  EXPECT_EQ(rig.Row(10, 7), ">>> This callers log was started at 00:00 on 06-01-93. <<<");
  int row = RowWith(rig, "Searching Log For Last Caller!  102");
  ASSERT_EQ(row, 11);
  EXPECT_EQ(rig.Row(row), "Searching Log For Last Caller!  102");
  EXPECT_EQ(rig.console.At(row, 33).attr, 2);
  EXPECT_EQ(rig.console.At(row, 35).attr, 2);
}

TEST(Scanner, GrownLogCountsOnlyTheNewCalls) {
  ScanRig rig;
  rig.settings.localCalls = true;
  rig.Scan(FirstLog());
  rig.Scan(GrownLog());
  const MonthlyState& st = rig.state;

  EXPECT_EQ(st.EventCounters[Event::Calls], 5);
  EXPECT_EQ(st.LastCallerNumber, 105);
  EXPECT_EQ(st.BaudCalls[5], 1);
  EXPECT_EQ(st.BaudCalls[3], 2);
  EXPECT_EQ(st.WeekdayCalls[2], 2);  // the 30th
  EXPECT_EQ(st.LastCallDate, 930630);
  EXPECT_EQ(st.PeriodStartDate, 930601);

  // Mary's record is updated where it stands, Bob is appended.
  std::string users = rig.File("KALOUSER.LOG");
  ASSERT_EQ(users.size(), 3 * kUserRecordSize);
  ExpectUser(UserAt(users, 1), "John Smith", 2, 30);
  ExpectUser(UserAt(users, 2), "Mary Jones", 2, 35);
  ExpectUser(UserAt(users, 3), "Bob Brown", 1, 0);
  EXPECT_EQ(rig.File("KALONEWU.LST"), Dos({"[ ] Bob Brown is a new user as of 06-30-93"}));
}

// A board that wrote at its own place in a log made shorter under it
// leaves NUL bytes in front of its next line: they are no text, and the
// calls after them count as in a log without them, also after calls
// passed over as counted before.
TEST(Scanner, NulBytesInFrontOfALineArePassedOver) {
  ScanRig clean;
  clean.Scan(FirstLog());
  clean.Scan(GrownLog());
  std::string withNuls = GrownLog();
  for (const char* line : {"CALLER # 104", "Mary Jones logged off", "CALLER # 105"}) {
    withNuls.insert(withNuls.find(line), std::string(300, '\0'));
  }
  ScanRig rig;
  rig.Scan(FirstLog());
  rig.Scan(withNuls);
  EXPECT_TRUE(SameState(rig.state, clean.state));
  EXPECT_EQ(rig.File("KALOUSER.LOG"), clean.File("KALOUSER.LOG"));
  EXPECT_EQ(rig.state.LastCallerNumber, 105);
}

TEST(Scanner, NumberingThatRestartsIsCountedOnceCountingHasStarted) {
  std::string log;
  for (int n : {10, 11, 3, 4}) {
    log += Dos({"CALLER # " + std::to_string(n),
                "Ann Lee called at 10:00:00 on 06-01-93 at 2400 Baud."});
  }
  ScanRig rig;
  rig.Scan(log);
  EXPECT_EQ(rig.state.EventCounters[Event::Calls], 4);
  EXPECT_EQ(rig.state.LastCallerNumber, 4);
  EXPECT_EQ(rig.state.HighestCallerNumber, 11);

  MonthlyState before = rig.state;
  rig.Scan(log);
  EXPECT_TRUE(SameState(before, rig.state));
  EXPECT_EQ(UserAt(rig.File("KALOUSER.LOG"), 1).calls, 4);
}

// Calls numbered from `first`, one per date, by "User <n>".
std::string Calls(int first, const std::vector<std::string>& dates) {
  std::string log;
  int n = first;
  for (const std::string& date : dates) {
    log += Dos({"CALLER # " + std::to_string(n),
                "User " + std::to_string(n) + " called at 10:00:00 on " + date + " at 2400 Baud.",
                "Downloaded FILE" + std::to_string(n) + ".ZIP 100 bytes"});
    ++n;
  }
  return log;
}

TEST(Scanner, NewMonthAfterMoreThanTenCallsEndsTheScan) {
  struct Case {
    std::string oldMonth, newMonth;
    int finishedMonth, finishedYear;
  };
  for (const Case& c : {Case{"06-30-93", "07-01-93", 6, 93}, Case{"01-31-05", "02-01-05", 1, 5}}) {
    ScanRig rig;
    const ScanResult result = rig.Scan(Calls(1, std::vector<std::string>(11, c.oldMonth)) +
                                       Calls(12, {c.newMonth, c.newMonth}));
    const MonthlyState& st = rig.state;
    EXPECT_TRUE(result.monthChanged) << c.newMonth;
    EXPECT_EQ(result.finished.month, c.finishedMonth) << c.newMonth;
    EXPECT_EQ(result.finished.year, c.finishedYear) << c.newMonth;
    EXPECT_TRUE(rig.fs.Find("NEW.LOG")) << c.newMonth;
    EXPECT_EQ(st.EventCounters[Event::Calls], 11);
    EXPECT_EQ(st.EventCounters[Event::FilesDownloaded], 11);
    EXPECT_EQ(st.LastCallerNumber, 11);
    EXPECT_EQ(st.HourlyCalls[10], 11);
    // The new month's first call is left to the next run: no record.
    std::string users = rig.File("KALOUSER.LOG");
    ASSERT_EQ(users.size(), 11 * kUserRecordSize);
    EXPECT_EQ(NameOf(UserAt(users, 11)), PadOrCut("User 11", 30));
  }
}

// The log as the board may leave it while it writes: a logon line of the
// next month caught half written, a date garbled. Neither closes the month;
// the whole line, read by the next run, does.
TEST(Scanner, OnlyAWholeLineOfARealMonthClosesTheMonth) {
  const std::string june = Calls(1, std::vector<std::string>(11, "06-30-93"));
  const std::string logon = "User 12 called at 00:01:00 on 07-01-93 at 2400 Baud.";
  for (size_t cut = 0; cut < logon.size(); ++cut) {
    ScanRig rig;
    const std::string log = june + "CALLER # 12\r\n" + logon.substr(0, cut);
    EXPECT_FALSE(rig.Scan(log, ScanRig::LiveLog()).monthChanged) << cut;
    EXPECT_EQ(rig.state.LastCallerNumber, 11) << cut;
    EXPECT_EQ(rig.state.EventCounters[Event::Calls], 11) << cut;
  }
  ScanRig whole;
  EXPECT_TRUE(whole.Scan(june + Dos({"CALLER # 12", logon})).monthChanged);
  // The whole logon line of a call still going on: the call waits for the
  // next run, and so does the month end.
  ScanRig live;
  const ScanResult going = live.Scan(june + Dos({"CALLER # 12", logon}), ScanRig::LiveLog());
  EXPECT_FALSE(going.monthChanged);
  EXPECT_EQ(going.bytesRead, june.size());

  for (const char* garbled : {"0X-01-93", "00-01-93", "13-01-93", "  -01-93"}) {
    ScanRig rig;
    EXPECT_FALSE(rig.Scan(june + Calls(12, {garbled})).monthChanged) << garbled;
    EXPECT_EQ(rig.state.EventCounters[Event::Calls], 12) << garbled;
  }
}

// A call record whose number cannot be read after calls were counted is
// counted, but the resume point stays where it was: were it saved as 0,
// every later run would count the whole month again.
TEST(Scanner, AnUnreadableCallNumberNeverMovesTheResumePointDown) {
  const std::string log = Calls(101, {"06-10-93", "06-10-93"}) + Dos({"CALLER # x"}) +
                          Dos({"User x called at 10:00:00 on 06-10-93 at 2400 Baud."});
  ScanRig rig;
  rig.Scan(log);
  EXPECT_EQ(rig.state.LastCallerNumber, 102);
  EXPECT_EQ(rig.state.HighestCallerNumber, 102);
  EXPECT_EQ(rig.state.EventCounters[Event::Calls], 3);

  // The next run over the same log counts nothing again.
  const MonthlyState before = rig.state;
  rig.Scan(log);
  EXPECT_TRUE(SameState(rig.state, before));
}

TEST(Scanner, NewMonthAfterTenCallsOrFewerIsPassedOver) {
  ScanRig rig;
  const ScanResult result =
      rig.Scan(Calls(1, std::vector<std::string>(10, "06-30-93")) + Calls(11, {"07-01-93", "07-02-93"}));
  EXPECT_FALSE(result.monthChanged);
  EXPECT_EQ(rig.state.EventCounters[Event::Calls], 12);
  EXPECT_EQ(rig.state.LastCallDate, 930702);
  EXPECT_FALSE(rig.fs.Find("NEW.LOG"));
  EXPECT_EQ(rig.File("KALOUSER.LOG").size(), 12 * kUserRecordSize);
}

// The speed is the run of digits that ends where the 4-character window
// ends (6 characters before the end of a "Baud." line, 5 before the end of
// a "BPS." line): classes 1 to 8 for the eight modem speeds, class 9 for
// 19200 and faster, no class for any other.
TEST(Scanner, SpeedClassesReadTheWholeSpeed) {
  struct Case {
    const char* ending;
    int speedClass;  // -1: no class
    const char* shown;
  };
  const Case cases[] = {
      {"300 BPS.", 1, " 300 Bps"},      {"1200 Baud.", 2, " 1200 Bps"},   {"2400 BPS.", 3, " 2400 Bps"},
      {"4800 baud.", 4, " 4800 Bps"},   {"9600 Baud.", 5, " 9600 Bps"},   {"12000 Baud.", 6, " 12000 Bps"},
      {"14400 Baud.", 7, " 14400 Bps"}, {"16800 bps.", 8, " 16800 Bps"},  {"19200 Baud.", 9, " 19200 Bps"},
      {"38400 BPS.", 9, " 38400 Bps"},  {"115200 Baud.", 9, " 115200 Bps"}, {"7200 Baud.", -1, " 7200 Bps"},
      {"2000 Baud.", -1, " 2000 Bps"},  {"4400 Baud.", -1, " 4400 Bps"},  {"at x Baud.", -1, " 0 Bps"},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    rig.Scan(Dos({"CALLER # 1", std::string("Ann Lee called at 10:00:00 on 06-01-93, ") + c.ending}));
    for (int k = 0; k <= 10; ++k) {
      EXPECT_EQ(rig.state.BaudCalls[k], k == c.speedClass ? 1 : 0) << c.ending << " class " << k;
    }
    EXPECT_NE(rig.Row(9).find(std::string("06-01-93  ") + c.shown), std::string::npos)
        << c.ending << ": " << rig.Row(9);
  }
}

TEST(Scanner, LocalLogons) {
  struct Case {
    bool localCalls;
    float before[10];
    float after[10];
  };
  const Case cases[] = {
      {true, {0, 2, 0, 3}, {1, 2, 0, 3}},
      // Without LOCAL_CALLS only the fastest class with more than one call gains.
      {false, {0, 2, 0, 3, 1}, {0, 2, 0, 4, 1}},
      {false, {0, 1, 1, 0, 0, 0, 0, 0, 1}, {0, 1, 1, 0, 0, 0, 0, 0, 1}},
      {false, {0, 0, 0, 5, 0, 0, 0, 0, 0, 2}, {0, 0, 0, 5, 0, 0, 0, 0, 0, 3}},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    rig.settings.localCalls = c.localCalls;
    std::copy(std::begin(c.before), std::end(c.before), rig.state.BaudCalls);
    rig.Scan(Dos({"CALLER # 1", "Ann Lee called at 10:00:00 on 06-01-93 Local Logon"}));
    for (int k = 0; k <= 9; ++k) EXPECT_EQ(rig.state.BaudCalls[k], c.after[k]) << k;
    EXPECT_NE(rig.Row(9).find("06-01-93  Local"), std::string::npos) << rig.Row(9);
  }
}

TEST(Scanner, DaySlotsAndHours) {
  struct Case {
    const char* time;
    const char* date;
    int slot;  // 0: not counted
    int hour;  // -1: not counted
  };
  const Case cases[] = {
      {"00:10:00", "06-29-93", 1, 0},  {"23:10:00", "06-28-93", 7, 23},
      {"07:00:00", "06-07-93", 7, 7},  {"08:00:00", "06-08-93", 1, 8},
      {"24:00:00", "06-00-93", 0, -1}, {"xx:00:00", "06-xx-93", 0, 0},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    rig.Scan(Dos({"CALLER # 1", std::string("Ann Lee called at ") + c.time + " on " + c.date +
                                    " at 2400 Baud."}));
    const MonthlyState& st = rig.state;
    for (int k = 0; k <= 7; ++k) EXPECT_EQ(st.WeekdayCalls[k], c.slot != 0 && k == c.slot ? 1 : 0) << c.date;
    for (int h = 0; h < 24; ++h) EXPECT_EQ(st.HourlyCalls[h], h == c.hour ? 1 : 0) << c.time;
    EXPECT_EQ(st.EventCounters[Event::Calls], 1) << c.date;
  }
}

TEST(Scanner, HeaderOnRowNine) {
  ScanRig rig;
  rig.Scan(Dos({"CALLER # 101", "John Smith called at 10:15:30 on 06-01-93 at 2400 Baud."}));
  EXPECT_EQ(rig.Row(9), "  Caller # 101  John Smith   10:15  06-01-93   2400 Bps");
  for (int c = 2; c <= 79; ++c) EXPECT_EQ(rig.console.At(9, c).attr, 31) << c;
  EXPECT_NE(rig.console.At(9, 80).attr, 31);

  // A long name pushes the first header's date to column 80; the second
  // header is shorter and leaves that character. (The name is cut before
  // "called" and keeps its blank.)
  ScanRig twice;
  twice.Scan(Dos({"CALLER # 101", std::string(50, 'X') + " called at 10:15:30 on 06-01-93 at 2400 Baud.", kRule,
                  "CALLER # 102", "Al called at 11:00:00 on 06-02-93 Local."}));
  EXPECT_EQ(twice.Row(9), "  Caller # 102  Al   11:00  06-02-93  Local" + std::string(36, ' ') + "0");
  EXPECT_EQ(twice.console.At(9, 80).attr, 31);
}

// A front end that shows the cells: every header is drawn as its call is
// counted.
struct Watching : ConsoleListener {
  bool WatchesScreen() const override { return true; }
};

// Calls whose headers differ in length on the screen: names from none to
// longer than the row, call numbers of one to seven digits, speeds and
// local logons; the last call begins a new month.
std::string HeaderLog() {
  std::vector<std::string> lines;
  const size_t nameLengths[] = {30, 3, 17, 90, 16, 0, 44, 18, 16, 60, 2};
  for (int c = 0; c < 40; ++c) {
    lines.push_back("CALLER # " + std::to_string(c < 39 ? 1 + c * c * c * c : 9999999));
    std::string name(nameLengths[static_cast<size_t>(c) % std::size(nameLengths)], static_cast<char>('a' + c % 26));
    const char* speed = c % 3 == 0 ? "Local." : c % 3 == 1 ? "14400 Baud." : "300 BPS.";
    const std::string month = c < 39 ? "06" : "07";
    lines.push_back(name + " called at 10:15:30 on " + month + "-01-93 at " + speed);
    lines.push_back(name + " off at 10:20:00");
    lines.push_back(kRule);
  }
  return Dos(lines);
}

// Every header drawn, or only the last: the screen ends the same, also
// when the scan stops at any of its file operations.
TEST(Scanner, HeaderDrawnLastEndsAsIfEveryHeaderWereDrawn) {
  ScanRig watched, plain;
  Watching watching;
  watched.console.SetListener(&watching);
  watched.Scan(HeaderLog());
  plain.Scan(HeaderLog());
  EXPECT_EQ(plain.console.Dump(), watched.console.Dump());

  auto stoppedScreen = [](Console& console, int failAt) {
    ScanRig rig;
    rig.fs.SetFile("CALLERS.LOG", HeaderLog());
    FaultyFileSystem fs(rig.fs);
    fs.FailOperation(failAt);
    try {
      OperatorLists lists(fs);
      UserTotals users(fs);
      ScanCallersLog({rig.settings, rig.state, rig.doors, rig.bulletins, rig.downloads, lists, users, fs, console,
                      rig.settings.callersLog},
                     ScanRig::WholeLog());
      lists.Close();
    } catch (const RunError&) {
    }
    console.WriteWaitingLines();
    return fs.Fired().has_value();
  };
  for (int failAt = 1;; ++failAt) {
    Console w, p;
    for (Console* c : {&w, &p}) {
      c->SetTextArea(10, 22);
      c->SetColor({Color::White, Color::Blue});
    }
    w.SetListener(&watching);
    const bool fired = stoppedScreen(w, failAt);
    ASSERT_EQ(stoppedScreen(p, failAt), fired);
    EXPECT_EQ(p.Dump(), w.Dump()) << failAt;
    if (!fired) break;
  }
}

TEST(Scanner, LinesShownInTheirColoursAndListedInTestMode) {
  std::string unknown = "Something nobody knows " + std::string(60, 'u');
  std::string netMail = "Private message to Bob " + std::string(60, '.') + " NET-MAIL";
  ScanRig rig;
  rig.settings.testMode = true;
  rig.Scan(Dos({"CALLER # 1", "Ann Lee called at 10:00:00 on 06-01-93 at 2400 Baud.",
                "-------------------------", "connect 2400", "ZMODEM 2400 bps 230 cps",
                "RETURNED to BBS", netMail, unknown, "Ann Lee logged off at 10:01:00"}));

  struct Shown {
    std::string text;
    int attr;
  };
  const Shown rows[] = {{"connect 2400", 8},
                        {"ZMODEM 2400 bps 230 cps", 9},
                        {"RETURNED to BBS", 6},
                        {netMail.substr(0, 72), 8},
                        {unknown.substr(0, 72), 128 + 1}};
  int row = 10;
  for (const Shown& s : rows) {
    EXPECT_EQ(rig.Row(row, 7), s.text) << row;
    EXPECT_EQ(rig.console.At(row, 7).attr, s.attr) << row;
    ++row;
  }
  EXPECT_EQ(rig.Row(row), "");  // the rule and the name line are not shown

  // The classifier saw the whole line, NET-MAIL beyond column 72 included.
  EXPECT_EQ(rig.state.EventCounters[Event::PrivateMessages], 1);
  EXPECT_EQ(rig.state.EventCounters[Event::NetMail], 1);
  EXPECT_EQ(rig.File("KALOTEST.LST"), Dos({unknown.substr(0, 72)}));
}

// An upload line is shown at once in yellow; the line after it, read as it
// stands, is its description, shown in its place and looked at by the
// twelve-character rules only. At the end of the log the upload line stays.
TEST(Scanner, UploadDescriptions) {
  ScanRig rig;
  rig.Scan(Dos({"CALLER # 1", "Ann Lee called at 10:00:00 on 06-01-93 at 2400 Baud.",
                "Uploaded TETRIS.ZIP 12345 bytes", "   A game of falling blocks  ",
                "UPLOADED NEWS.TXT FOR ALL", "Changed password", "Uploaded NEW USER.ZIP", "NEW USER",
                "Uploaded LAST.ZIP 1 bytes"}));
  struct Shown {
    std::string text;
    int attr;
  };
  const Shown rows[] = {{"Uploaded TETRIS.ZIP 12345 bytes", 14}, {"   A game of falling blocks", 13},
                        {"UPLOADED NEWS.TXT FOR ALL", 14},       {"Changed password", 12},
                        {"Uploaded NEW USER.ZIP", 14},           {"NEW USER", 13},
                        {"Uploaded LAST.ZIP 1 bytes", 14},       {"Uploaded LAST.ZIP 1 bytes", 13}};
  int row = 10;
  for (const Shown& s : rows) {
    EXPECT_EQ(rig.Row(row, 7), s.text) << row;
    EXPECT_EQ(rig.console.At(row, 7).attr, s.attr) << row;
    ++row;
  }
  EXPECT_EQ(rig.state.EventCounters[Event::FilesUploaded], 3);
  EXPECT_EQ(rig.state.EventCounters[Event::SysopUploads], 1);
  EXPECT_EQ(rig.state.EventCounters[Event::PasswordChanges], 1);
  EXPECT_EQ(rig.state.EventCounters[Event::NewUsers], 0);  // a description, not a new user
  EXPECT_EQ(rig.File("KALOUPLD.LST"), Dos({"TETRIS.ZIP      Uploaded By Ann Lee  On 06-01-93",
                                           "NEWS.TXT       SYSOP Upload By Ann Lee  On 06-01-93",
                                           "NEW             Uploaded By Ann Lee  On 06-01-93",
                                           "LAST.ZIP        Uploaded By Ann Lee  On 06-01-93"}));
}

TEST(Scanner, UnrecognisedLinesAreNotListedOutsideTestMode) {
  ScanRig rig;
  rig.Scan(Dos({"CALLER # 1", "Ann Lee called at 10:00:00 on 06-01-93 at 2400 Baud.", "Huh?"}));
  EXPECT_FALSE(rig.fs.Find("KALOTEST.LST"));
}

TEST(Scanner, AnyBytesAreReadWithoutLosingLines) {
  std::string log = Dos({"CALLER # 1", "Ann Lee called at 10:00:00 on 06-01-93 at 2400 Baud."});
  log += std::string("Junk\0with a NUL", 15) + "\r\n";
  log += "\xE9\xE8 high bytes\r\n";
  log += "lone\rCR inside\r\n";
  log += std::string(100000, 'x') + "\n";
  log += "Ann Lee logged off at 10:10:00\r\n";
  log += "CALLER # 2\r\nBo Ek called at 11:00:00 on 06-01-93 at 2400 Baud.\r\n";
  log += "Bo Ek logged off at 11:05:00";  // no line end
  ScanRig rig;
  rig.settings.testMode = true;
  rig.Scan(log);

  EXPECT_EQ(rig.state.EventCounters[Event::Calls], 2);
  std::string users = rig.File("KALOUSER.LOG");
  ASSERT_EQ(users.size(), 2 * kUserRecordSize);
  ExpectUser(UserAt(users, 1), "Ann Lee", 1, 10);
  ExpectUser(UserAt(users, 2), "Bo Ek", 1, 5);
  EXPECT_EQ(rig.File("KALOTEST.LST"),
            std::string("Junk\0with a NUL\r\n", 17) + "\xE9\xE8 high bytes\r\n" +
                "lone\rCR inside\r\n" + std::string(72, 'x') + "\r\n");
}

TEST(Scanner, CallRecordsWithoutALogonLineArePassedOver) {
  ScanRig rig;
  rig.Scan(Dos({"CALLER # 1", "garbage without the word", "Downloaded LOST.ZIP 1 bytes",
                "CALLER # 2", "Bo Ek called at 11:00:00 on 06-01-93 at 2400 Baud.",
                "Downloaded KEPT.ZIP 1 bytes", "CALLER # 3"}));
  const MonthlyState& st = rig.state;
  EXPECT_EQ(st.EventCounters[Event::Calls], 1);
  EXPECT_EQ(st.EventCounters[Event::FilesDownloaded], 1);
  EXPECT_EQ(st.LastCallerNumber, 2);
  EXPECT_EQ(std::string(rig.downloads[1].fileName, 12), "KEPT.ZIP    ");
  std::string users = rig.File("KALOUSER.LOG");
  ASSERT_EQ(users.size(), kUserRecordSize);
  ExpectUser(UserAt(users, 1), "Bo Ek", 1, 0);
  EXPECT_EQ(UserAt(users, 1).filesDownloaded, 1);
}

TEST(Scanner, LogoffTimes) {
  struct Case {
    const char* logon;
    const char* nameLine;
    float minutes;
  };
  const Case cases[] = {
      {"23:50:10", "Ann Lee logged off at 00:05:10", 15},
      {"10:00:00", "Ann Lee logged off at 10:00:00", 0},
      {"10:00:00", "Ann Lee logged off at 10:59:59", 59},
      {"10:00:00", "Ann Lee logged off at 10:5", 0},     // too short
      {"10:00:00", "Ann Lee hung up at 10:30:00", 0},    // no "off at"
  };
  for (const Case& c : cases) {
    ScanRig rig;
    rig.Scan(Dos({"CALLER # 1",
                  std::string("Ann Lee called at ") + c.logon + " on 06-01-93 at 2400 Baud.",
                  c.nameLine}));
    EXPECT_EQ(UserAt(rig.File("KALOUSER.LOG"), 1).minutesOnline, c.minutes) << c.nameLine;
  }
}

TEST(Scanner, UserFileUntouchedWhenNoCallIsCounted) {
  ScanRig rig;
  rig.fs.SetFile("KALOUSER.LOG", std::string(60, 'z'));
  rig.state.LastCallerNumber = 5;
  rig.state.HighestCallerNumber = 5;
  rig.Scan(Calls(4, {"06-01-93", "06-02-93"}));
  EXPECT_EQ(rig.File("KALOUSER.LOG"), std::string(60, 'z'));

  ScanRig empty;
  empty.Scan("");
  EXPECT_FALSE(empty.fs.Find("KALOUSER.LOG"));
}

}  // namespace
}  // namespace kalo::testing

namespace kalo::testing {
namespace {

UserRecord Record(const std::string& name, int calls, float minutes) {
  UserRecord r{};
  SetTextField(r.userName, name);
  r.calls = static_cast<int16_t>(calls);
  r.minutesOnline = minutes;
  return r;
}

TEST(Scanner, UserFileKeepsItsOrderAndAppendsNewNames) {
  std::string log;
  int n = 1;
  for (const char* name : {"John Smith", "Zed Zed", "Mary Jones", "Amy Ash", "mary jones"}) {
    log += Dos({"CALLER # " + std::to_string(n++),
                std::string(name) + " called at 10:00:00 on 06-01-93 at 2400 Baud.",
                std::string(name) + " logged off at 10:02:00"});
  }
  const std::string tail(10, '\x7f');  // a broken last record
  const std::string before =
      UserBytes(Record("Mary Jones", 3, 40)) + UserBytes(Record("John Smith", 1, 5));

  ScanRig rig;
  rig.fs.SetFile("KALOUSER.LOG", before + tail);
  rig.Scan(log);
  std::string users = rig.File("KALOUSER.LOG");
  ASSERT_EQ(users.size(), 5 * kUserRecordSize);  // the broken bytes were written over
  ExpectUser(UserAt(users, 1), "Mary Jones", 4, 42);
  ExpectUser(UserAt(users, 2), "John Smith", 2, 7);
  ExpectUser(UserAt(users, 3), "Zed Zed", 1, 2);
  ExpectUser(UserAt(users, 4), "Amy Ash", 1, 2);
  ExpectUser(UserAt(users, 5), "mary jones", 1, 2);  // case counts

  // Only the first of two records of a name is ever found.
  ScanRig twice;
  twice.fs.SetFile("KALOUSER.LOG", UserBytes(Record("Amy Ash", 1, 1)) +
                                       UserBytes(Record("Amy Ash", 5, 5)));
  twice.Scan(Dos({"CALLER # 1", "Amy Ash called at 10:00:00 on 06-01-93 at 2400 Baud."}));
  EXPECT_EQ(twice.File("KALOUSER.LOG"), UserBytes(Record("Amy Ash", 2, 1)) +
                                            UserBytes(Record("Amy Ash", 5, 5)));

  // Without a new name the broken bytes stay behind the records.
  ScanRig again;
  again.fs.SetFile("KALOUSER.LOG", before + tail);
  again.Scan(Dos({"CALLER # 1", "John Smith called at 10:00:00 on 06-01-93 at 2400 Baud."}));
  EXPECT_EQ(again.File("KALOUSER.LOG"),
            UserBytes(Record("Mary Jones", 3, 40)) +
                UserBytes(Record("John Smith", 2, 5)) + tail);
}

}  // namespace
}  // namespace kalo::testing

namespace kalo::testing {
namespace {

// Lines whose words lie where a search could miss them: door lines in
// any case and ending at a colon, "added to BBS", net mail in any case, a
// name that begins like an event line, an upload whose description is a
// call record, and lines longer than a short read.
std::string OddLog(int calls, int first) {
  const std::vector<std::string> names = {"John Smith", "Executed Door", "Bulletin Reader", "amy ash"};
  const std::vector<std::string> events = {
      "Executed Door TW2002 at 10:01:00",
      "Executed door lord: then",
      "EXECUTED DOOR  Solar  At 1",
      "Executed Doo",
      "Bulletin Nbr 7 read at 10:00:00",
      "Door Bulletin Nbr 12 read at 10:00:00",
      "Door Bulletin 3 read a",
      "Private message to SYSOP via Net-Mail at 1",
      "Public Message to ALL NET-MAIL",
      "Non-Public note -net-mail-",
      "NAME was added to BBS at 10:00:00",
      "Downloaded C:\\FILES\\GAME.ZIP at 1",
      "Uploaded NEW.ZIP at 10:00:00",
      "ZMODEM transfer 2400 bps 232 cps",
      "Executed Door " + std::string(1030, 'Q') + " at 1",
      std::string(1030, 'B') + " off at 10:00:00",
  };
  std::vector<std::string> lines;
  for (int c = 0; c < calls; ++c) {
    const std::string& name = names[static_cast<size_t>(c) % names.size()];
    lines.push_back("CALLER # " + std::to_string(first + c));
    lines.push_back(name + " called at 1" + std::to_string(c % 10) + ":00:00 on 06-" +
                    std::to_string(10 + c % 19) + "-93, 2400 Baud.");
    for (int e = 0; e < 6; ++e) {
      std::string event = events[static_cast<size_t>(c * 7 + e * 3) % events.size()];
      size_t at = event.find("NAME");
      if (at != std::string::npos) event.replace(at, 4, name);
      lines.push_back(event);
      if (event.rfind("Uploaded", 0) == 0) lines.push_back(c % 3 ? "  a fine file" : "CALLER # 1");
    }
    lines.push_back(name + " off at 1" + std::to_string(c % 10) + ":09:30");
    lines.push_back(kRule);
  }
  return Dos(lines);
}

TEST(Scanner, ReadingAheadChangesNothing) {
  // A first run over a log, then a second over the log grown: with and
  // without the log read ahead by a second thread.
  const std::string first = OddLog(300, 1000);
  const std::string grown = first + OddLog(300, 1300);
  ScanRig plain, ahead;
  for (const std::string* log : {&first, &grown}) {
    plain.Scan(*log);
    ScanOptions options = ScanRig::WholeLog();
    options.readAhead = LineReader::ReadAhead::Yes;
    ahead.Scan(*log, options);
    EXPECT_TRUE(SameState(plain.state, ahead.state));
    for (const char* file : {"KALOUSER.LOG", "KALOUPLD.LST", "KALONEWU.LST", "KALOTOUT.LST"}) {
      EXPECT_EQ(plain.File(file), ahead.File(file)) << file;
    }
    for (size_t slot = 0; slot < plain.doors.size(); ++slot) {
      EXPECT_EQ(std::memcmp(&plain.doors[slot], &ahead.doors[slot], sizeof(DoorEntry)), 0) << slot;
    }
    for (size_t slot = 0; slot < plain.bulletins.size(); ++slot) {
      EXPECT_EQ(std::memcmp(&plain.bulletins[slot], &ahead.bulletins[slot], sizeof(BulletinEntry)), 0)
          << slot;
    }
    EXPECT_EQ(plain.downloads.downloadCount(), ahead.downloads.downloadCount());
    for (int slot = 1; slot <= kTableCapacity; ++slot) {
      EXPECT_EQ(std::memcmp(&plain.downloads[slot], &ahead.downloads[slot], sizeof(DownloadEntry)), 0) << slot;
    }
    EXPECT_EQ(plain.console.Dump(), ahead.console.Dump());
  }
  // The odd lines were counted: doors, net mail, new callers added.
  EXPECT_GT(plain.state.EventCounters[Event::DoorsEntered], 0);
  EXPECT_GT(plain.state.EventCounters[Event::NetMail], 0);
  EXPECT_GT(plain.state.EventCounters[Event::BbsNumbersAdded], 0);
}

}  // namespace
}  // namespace kalo::testing
