// Runs of the whole program in which one file operation fails, at each
// step of a normal run and of a month-change run in turn. Whatever fails,
// the run must stop with exit code 1 and a message naming the file (or end
// as it should when the failure changes nothing), and it must be all or
// nothing: a run that stops before its commit point leaves every file as
// it was, and once the fault is gone the next normal run ends with the
// files exactly as an uninterrupted run leaves them (or, when the stopped
// run had committed, as it and the next run leave them).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "app/run_sequence.h"
#include "files/bulletin_log.h"
#include "files/door_log.h"
#include "files/download_logs.h"
#include "files/run_transaction.h"
#include "files/user_file.h"
#include "model/download_table.h"
#include "model/settings.h"
#include "testing/faulty_file_system.h"
#include "text/basic_text.h"
#include "text/coding.h"
#include "testing/memory_file_system.h"
#include "text/number_text.h"
#include "test_support.h"

namespace kalo::testing {
namespace {

const char* const kLog = "SF\\CALLERS.LOG";

// ---------------------------------------------------------------- fixtures

std::string Values(const std::vector<float>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + NumberText(values[i]);
  return out;
}

// A KALOSCOP.DAT of a month with `calls` calls counted up to call `last`.
std::string StateFile(float last, float periodStart, float lastCallDate, float calls) {
  std::vector<float> baud(11, 0), week(8, 0), hours(24, 0), events(66, 0);
  baud[3] = calls;
  week[1] = calls;
  hours[9] = calls;
  events[0] = calls;
  events[13] = 4;  // downloads
  std::vector<std::string> lines = {
      Values({last, last}),
      Values({periodStart, 905, 14}),
      Values({lastCallDate, 0}),
      Values(baud),
      Values(week),
      Values(hours),
      Values(std::vector<float>(events.begin(), events.begin() + 22)),
      Values(std::vector<float>(events.begin() + 22, events.begin() + 44)),
      Values(std::vector<float>(events.begin() + 44, events.end())),
  };
  return Dos(lines);
}

std::string User(const std::string& name, int calls, float minutes, int downloads) {
  UserRecord r{};
  SetTextField(r.userName, name);
  r.calls = static_cast<int16_t>(calls);
  r.minutesOnline = minutes;
  r.filesDownloaded = static_cast<int16_t>(downloads);
  return EncodeUserRecord(r);
}

std::string Download(const std::string& name, int times) {
  DownloadEntry e{};
  SetTextField(e.fileName, name);
  e.timesDownloaded = static_cast<int16_t>(times);
  return EncodeDownloadRecord(e);
}

// One call of the callers log: its record, logon line, events, name line.
std::vector<std::string> Call(int number, const std::string& name, const std::string& date,
                              const std::string& on, const std::string& off,
                              const std::vector<std::string>& events) {
  std::vector<std::string> lines = {
      "CALLER # " + std::to_string(number),
      name + " called at " + on + " on " + date + " at 2400 Baud.",
  };
  lines.insert(lines.end(), events.begin(), events.end());
  lines.push_back(name + " off at " + off);
  lines.push_back("------------------------------------------------");
  return lines;
}

void Add(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

// A BBS folder in its month of June 1993 (or at the end of May 1993 when
// `monthEnd`): configuration with every bulletin, a state with 20 calls
// counted up to call 110, data files and lists of the month, old bulletins.
void FillBbs(MemoryFileSystem& fs, bool monthEnd) {
  fs.AddFolder("SF");
  fs.AddFolder("DISPLAY");
  fs.SetFile("KALOSCOP.CFG", Dos({
      "BBSNAME=The Test Board",
      "CALLERS_LOG=" + std::string(kLog),
      "DISPLAY_DIR=DISPLAY",
      "DOWNLOAD_MONTH_BULL=POPULAR",
      "DOWNLOAD_1000_BULL=TOP1000",
      "DOORUSE_BULL=DOORS",
      "MAINBULL_BULL=MAINBULL",
      "DOORBULL_BULL=DOORBULL",
      "STATS_BULL=STATS",
      "TIME_BULL=TIMES",
      "NEWUSER_BULL=NEWUSERS",
      "UP_DOWN_BULL=UPDOWN",
      "ALL_CALLER_BULL=CALLERS",
      "TOP_DOOR_USER_BULL=TOPDOOR",
      "TOP_HOUR_USER_BULL=TOPHOURS",
      "HISTORY_BULL=HISTORY",
      "DOOR_TW2002=Trade Wars",
      "MBULL_1=News",
      "DBULL_2=Door News",
      "TEST=ON",
  }));
  std::string m = monthEnd ? "05" : "06";
  fs.SetFile("KALOSCOP.DAT", StateFile(110, monthEnd ? 930501 : 930601,
                                       monthEnd ? 930528 : 930610, 20));
  // Not in ranking order, so that the ranking rewrites the file.
  fs.SetFile("KALOUSER.LOG", User("MARY JONES", 8, 40, 1) + User("JOHN SMITH", 12, 95, 3));
  fs.SetFile("KALODN01.LOG", Download("TETRIS.ZIP", 3) + Download("DOOM.ZIP", 1));
  fs.SetFile("KALODN02.LOG", Download("PKZ204G.EXE", 9) + Download("TETRIS.ZIP", 4));
  fs.SetFile("KALODN03.LOG", Download("QEDIT.ZIP", 5));
  fs.SetFile("KALODN1K.LOG", Download("PKZ204G.EXE", 30) + Download("ARJ.EXE", 12));
  DoorEntry door{};
  SetTextField(door.doorName, "TW2002");
  door.timesEntered = 3;
  fs.SetFile("KALODOOR.LOG", EncodeDoorRecord(door));
  BulletinEntry bull{};
  bull.bulletinNumber = 1;
  bull.mainReads = 4;
  fs.SetFile("KALOBULL.LOG", EncodeBulletinRecord(bull));
  fs.SetFile("KALONEWU.LST", Dos({"[ ] MARY JONES is a new user as of " + m + "-02-93"}));
  fs.SetFile("KALOUPLD.LST", Dos({"OLDFILE.ZIP     Uploaded By JOHN SMITH  On " + m + "-03-93"}));
  fs.SetFile("KALOHIST.CSV", Dos({"month,calls", "1993-04,57"}));
  for (const char* base : {"POPULAR", "TOP1000", "DOORS", "MAINBULL", "DOORBULL", "STATS", "TIMES",
                           "NEWUSERS", "UPDOWN", "CALLERS", "TOPDOOR", "TOPHOURS", "HISTORY"}) {
    for (const char* ext : {".BBS", ".CLR"}) {
      fs.SetFile(std::string("DISPLAY\\") + base + ext, Dos({std::string("old ") + base + ext}));
    }
  }

  // Calls 108 to 110 were counted by an earlier run; 111 on are new.
  std::vector<std::string> log;
  std::string d1 = m + "-" + (monthEnd ? "29" : "10") + "-93";
  std::string d2 = m + "-" + (monthEnd ? "31" : "11") + "-93";
  Add(log, Call(108, "JOHN SMITH", d1, "09:05:10", "09:20:10", {"ANSI Color Graphics selected"}));
  Add(log, Call(109, "MARY JONES", d1, "10:00:00", "10:30:00", {"Download  TETRIS.ZIP  Zmodem"}));
  Add(log, Call(110, "JOHN SMITH", d1, "11:00:00", "11:05:00", {}));
  Add(log, Call(111, "PETER PAN", d2, "13:14:15", "13:44:15",
                {"NEW USER", "ANSI Color Graphics selected", "Bulletin #   1 read at 13:15:00",
                 "Door Bulletin #   2 read at 13:16:00", "Executed Door TW2002 at 13:17:00",
                 "Download  C:\\FILES\\TETRIS.ZIP  Zmodem", "Uploaded NEWGAME.ZIP 123456 bytes",
                 "  A new game, with commas, and \"quotes\"", "Public message entered"}));
  Add(log, Call(112, "MARY JONES", d2, "23:50:10", "00:05:10",
                {"Download  C:\\FILES\\DOOM.ZIP  Zmodem", "Executed Door LORD at 23:55:00",
                 "Comment to sysop left", "Something nobody knows"}));
  Add(log, Call(113, "JOHN SMITH", d2, "14:00:00", "14:00:30",
                {"No activity timeout", "Download  PKZ204G.EXE  Zmodem"}));
  if (monthEnd) {
    Add(log, Call(114, "SUSAN BROWN", "06-01-93", "00:10:00", "00:40:00",
                  {"NEW USER", "Download  C:\\FILES\\NEWGAME.ZIP  Zmodem"}));
    Add(log, Call(115, "JOHN SMITH", "06-01-93", "08:00:00", "08:10:00", {}));
  }
  fs.SetFile(kLog, Dos(log));
}

// ------------------------------------------------------------------- runs

const char* const kToday[] = {"06-12-1993", "06-01-1993"};

RunOutcome Go(FileSystem& fs, bool monthEnd) {
  Console console;
  FixedClock clock(kToday[monthEnd]);
  Random random(7);
  return RunKaloscope(fs, console, clock, random);
}

// The files of a folder, but the lock file, which stays.
std::map<std::string, std::string> Snapshot(const MemoryFileSystem& fs) {
  std::map<std::string, std::string> files;
  for (const auto& [key, bytes] : fs.Files()) {
    if (key != "KALOSCOP.LCK") files[key] = *bytes;
  }
  return files;
}

// The folder before a run, after it, and after it and the next run.
struct Reference {
  std::map<std::string, std::string> before, afterOne, afterTwo;
  int operations = 0;
};

Reference Record(bool monthEnd) {
  Reference ref;
  MemoryFileSystem fs;
  FillBbs(fs, monthEnd);
  ref.before = Snapshot(fs);
  FaultyFileSystem counter(fs);
  RunOutcome out = Go(counter, monthEnd);
  EXPECT_EQ(out.exitCode, 0) << out.error;
  ref.operations = static_cast<int>(counter.Log().size());
  ref.afterOne = Snapshot(fs);
  out = Go(fs, monthEnd);
  EXPECT_EQ(out.exitCode, 0) << out.error;
  ref.afterTwo = Snapshot(fs);
  return ref;
}

const Reference& NormalReference() {
  static const Reference ref = Record(false);
  return ref;
}
const Reference& MonthEndReference() {
  static const Reference ref = Record(true);
  return ref;
}

// ----------------------------------------------------------------- checks

std::string Describe(const FaultyFileSystem& fs) {
  if (!fs.Fired()) return "no fault fired";
  const FileOpRecord& r = *fs.Fired();
  std::ostringstream s;
  s << "operation " << r.number << " " << FileOpName(r.op) << " " << r.path;
  if (!r.target.empty()) s << " -> " << r.target;
  return s.str();
}

// The first file whose content differs between two folders, or "".
std::string FirstDifference(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
  for (const auto& [key, bytes] : a) {
    auto it = b.find(key);
    if (it == b.end()) return key + " is missing";
    if (it->second != bytes) return key + " differs";
  }
  for (const auto& [key, bytes] : b) {
    if (!a.count(key)) return key + " is left over";
  }
  return "";
}

// The checks on what a run that met a fault left behind, and on the next
// normal run once the fault is gone.
void CheckAfterFault(const Reference& ref, MemoryFileSystem& fs, const FaultyFileSystem& faulty,
                     const RunOutcome& out, bool monthEnd) {
  const std::string where = Describe(faulty);
  if (out.exitCode != 0) {
    EXPECT_EQ(out.exitCode, 1) << where;
    ASSERT_TRUE(faulty.Fired()) << out.error;
    // The message names the file that failed: the one the run knows (its
    // new file of the run is named after it), or the board's file.
    const FileOpRecord& op = *faulty.Fired();
    bool named = false;
    for (const std::string& path : {op.path, op.target}) {
      // A folder ("DISPLAY\\", "" the current one) by its own name.
      std::string name = UpperCase(op.op == FileOp::SyncFolder ? (path.empty() ? "." : path) : DosFileName(path));
      named = named || (!name.empty() && UpperCase(out.error).find(name) != std::string::npos);
    }
    named = named || DosFileName(op.path).starts_with("KS") || DosFileName(op.target).starts_with("KS") ||
            op.path == RunTransaction::kJournal;
    EXPECT_TRUE(named) << where << ": the message does not name the file: " << out.error;
    // Stopped before its commit point, the run left every file as it was.
    if (!fs.Find(RunTransaction::kJournal)) {
      const std::string d = FirstDifference(ref.before, Snapshot(fs));
      EXPECT_EQ(d, "") << where << ": a run that did not commit changed the folder";
    }
  }
  // The next run, without the fault.
  const RunOutcome next = Go(fs, monthEnd);
  EXPECT_EQ(next.exitCode, 0) << where << ": " << next.error;
  const std::map<std::string, std::string> now = Snapshot(fs);
  const std::string one = FirstDifference(ref.afterOne, now);
  const std::string two = FirstDifference(ref.afterTwo, now);
  EXPECT_TRUE(one.empty() || two.empty()) << where << ": after the next run " << one << " / " << two;

}

void SweepEveryOperation(const Reference& ref, bool monthEnd) {
  ASSERT_GT(ref.operations, 0);
  for (int n = 1; n <= ref.operations; ++n) {
    MemoryFileSystem fs;
    FillBbs(fs, monthEnd);
    FaultyFileSystem faulty(fs);
    faulty.FailOperation(n);
    RunOutcome out = Go(faulty, monthEnd);
    ASSERT_TRUE(faulty.Fired()) << "operation " << n << " of " << ref.operations;
    CheckAfterFault(ref, fs, faulty, out, monthEnd);
  }
}

TEST(FaultInjection, ReferenceRunsFinish) {
  const Reference& normal = NormalReference();
  EXPECT_NE(normal.afterOne.at("KALONEWU.LST").find("PETER PAN"), std::string::npos);
  const Reference& month = MonthEndReference();
  // The month end archived the finished month and started the new log.
  EXPECT_EQ(month.afterOne.at("SF\\MAY93.LOG"), month.before.at(UpperCase(kLog)));
  EXPECT_NE(month.afterOne.at(UpperCase(kLog)).find("SUSAN BROWN"), std::string::npos);
  EXPECT_FALSE(month.afterOne.count("KALOSCOP.DAT"));
  // The finished month joined the history, and only it.
  EXPECT_EQ(normal.afterTwo.at("KALOHIST.CSV"), normal.before.at("KALOHIST.CSV"));
  const std::string history = month.afterTwo.at("KALOHIST.CSV");
  EXPECT_EQ(history.substr(0, month.before.at("KALOHIST.CSV").size()), month.before.at("KALOHIST.CSV"));
  EXPECT_EQ(history.substr(month.before.at("KALOHIST.CSV").size(), 11), "1993-05,23,");
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 3);
  // Nothing of a run is left beside its results.
  EXPECT_FALSE(month.afterOne.count(RunTransaction::kJournal));
  for (const auto& [key, bytes] : month.afterOne) EXPECT_FALSE(DosFileName(key).starts_with("KS")) << key;
}

TEST(FaultInjection, EachOperationOfANormalRunFailing) {
  SweepEveryOperation(NormalReference(), false);
}

TEST(FaultInjection, EachOperationOfAMonthChangeRunFailing) {
  SweepEveryOperation(MonthEndReference(), true);
}

// A disk that fills up part way: every byte budget up to what the run
// writes, in steps, for both kinds of run.
TEST(FaultInjection, DiskFullAtEveryPoint) {
  for (bool monthEnd : {false, true}) {
    const Reference& ref = monthEnd ? MonthEndReference() : NormalReference();
    for (uint64_t budget = 0;; budget += 97) {
      MemoryFileSystem fs;
      FillBbs(fs, monthEnd);
      FaultyFileSystem faulty(fs);
      faulty.DiskFullAfter(budget);
      RunOutcome out = Go(faulty, monthEnd);
      if (!faulty.Fired()) {
        EXPECT_EQ(out.exitCode, 0) << out.error;
        break;
      }
      SCOPED_TRACE("budget " + std::to_string(budget));
      CheckAfterFault(ref, fs, faulty, out, monthEnd);
    }
  }
}

// A file that cannot be created, for each file the run creates or opens.
TEST(FaultInjection, EachFileThatCannotBeCreated) {
  for (bool monthEnd : {false, true}) {
    const Reference& ref = monthEnd ? MonthEndReference() : NormalReference();
    std::set<std::string> names;
    {
      MemoryFileSystem fs;
      FillBbs(fs, monthEnd);
      FaultyFileSystem recorder(fs);
      Go(recorder, monthEnd);
      for (const FileOpRecord& r : recorder.Log()) {
        if (r.op == FileOp::OpenWrite || r.op == FileOp::OpenRandom) names.insert(UpperCase(DosFileName(r.path)));
      }
    }
    for (const std::string& name : names) {
      MemoryFileSystem fs;
      FillBbs(fs, monthEnd);
      FaultyFileSystem faulty(fs);
      faulty.FailCreating(name);
      RunOutcome out = Go(faulty, monthEnd);
      CheckAfterFault(ref, fs, faulty, out, monthEnd);
    }
  }
}

// Every rename and replace refused from the start: the run commits but
// cannot put its files in place; the next run does.
TEST(FaultInjection, RenamesRefused) {
  for (bool monthEnd : {false, true}) {
    const Reference& ref = monthEnd ? MonthEndReference() : NormalReference();
    MemoryFileSystem fs;
    FillBbs(fs, monthEnd);
    FaultyFileSystem faulty(fs);
    faulty.RefuseRenames();
    RunOutcome out = Go(faulty, monthEnd);
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_TRUE(fs.Find(RunTransaction::kJournal));
    CheckAfterFault(ref, fs, faulty, out, monthEnd);
  }
}

// The machine stops at every operation of a normal and of a month-change
// run: killed (the files as they are) or a power cut (every name kept,
// each file holding only what had been flushed to the disk). The next
// normal runs end as the uninterrupted runs do, with nothing of the
// stopped run left over.
TEST(FaultInjection, KillOrPowerCutAtEveryOperation) {
  for (bool monthEnd : {false, true}) {
    const Reference& ref = monthEnd ? MonthEndReference() : NormalReference();
    for (bool powerCut : {false, true}) {
      for (int n = 1; n <= ref.operations; ++n) {
        const std::string where = std::string(powerCut ? "power cut" : "kill") + " at operation " + std::to_string(n) +
                                  (monthEnd ? " of a month-change run" : " of a normal run");
        MemoryFileSystem fs;
        FillBbs(fs, monthEnd);
        std::optional<MemoryFileSystem> left;
        FaultyFileSystem faulty(fs);
        faulty.StopAt(n, [&] { left = powerCut ? fs.AfterPowerCut() : fs.Copy(); });
        Go(faulty, monthEnd);
        ASSERT_TRUE(left) << where;
        const RunOutcome next = Go(*left, monthEnd);
        ASSERT_EQ(next.exitCode, 0) << where << ": " << next.error;
        std::map<std::string, std::string> now = Snapshot(*left);
        if (FirstDifference(ref.afterOne, now).empty()) {
          ASSERT_EQ(Go(*left, monthEnd).exitCode, 0) << where;
          now = Snapshot(*left);
        }
        ASSERT_EQ(FirstDifference(ref.afterTwo, now), "") << where;
      }
    }
  }
}

// A run stopped after its commit point, whose work the next run cannot
// finish (a rename refused; a bulletin the program may not replace): that
// run stops, says so, and leaves the journal exactly as it was; once the
// cause is gone the run after it finishes the work, and the board is as
// the uninterrupted runs leave it.
TEST(FaultInjection, ARecoveryThatFailsThenSucceeds) {
  for (bool monthEnd : {false, true}) {
    const Reference& ref = monthEnd ? MonthEndReference() : NormalReference();
    for (bool readOnly : {false, true}) {
      MemoryFileSystem fs;
      FillBbs(fs, monthEnd);
      {
        FaultyFileSystem faulty(fs);
        faulty.RefuseRenames();
        ASSERT_EQ(Go(faulty, monthEnd).exitCode, 1);
      }
      const std::string journal = *fs.Find(RunTransaction::kJournal);
      const std::map<std::string, std::string> stopped = Snapshot(fs);
      RunOutcome out;
      if (readOnly) {
        fs.SetReadOnly("DISPLAY\\STATS.BBS");
        out = Go(fs, monthEnd);
      } else {
        FaultyFileSystem faulty(fs);
        faulty.RefuseRenames();
        out = Go(faulty, monthEnd);
      }
      EXPECT_EQ(out.exitCode, 1);
      EXPECT_NE(out.error.find("kept for the next run"), std::string::npos) << out.error;
      ASSERT_TRUE(fs.Find(RunTransaction::kJournal));
      EXPECT_EQ(*fs.Find(RunTransaction::kJournal), journal);
      if (!readOnly) {
        EXPECT_EQ(FirstDifference(stopped, Snapshot(fs)), "");
      }
      fs.SetReadOnly("DISPLAY\\STATS.BBS", false);
      ASSERT_EQ(Go(fs, monthEnd).exitCode, 0);
      std::map<std::string, std::string> now = Snapshot(fs);
      if (FirstDifference(ref.afterOne, now).empty()) {
        ASSERT_EQ(Go(fs, monthEnd).exitCode, 0);
        now = Snapshot(fs);
      }
      EXPECT_EQ(FirstDifference(ref.afterTwo, now), "") << (readOnly ? "read-only bulletin" : "renames refused");
    }
  }
}

}  // namespace
}  // namespace kalo::testing
