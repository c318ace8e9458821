// Whole runs that are all or nothing: one run at a time in a folder, a run
// that stops changes nothing, and the month end of a whole run.

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "files/journal.h"
#include "files/run_transaction.h"
#include "platform/stop_signals.h"
#include "test_support.h"

namespace kalo {
namespace {

using testing::Call;
using testing::Dos;
using testing::MemoryRun;

using Files = std::map<std::string, std::string>;

// The folder's files, but the lock file (which stays).
Files Snapshot(const MemoryFileSystem& fs) {
  Files files;
  for (const auto& [key, bytes] : fs.Files()) {
    if (key != "KALOSCOP.LCK") files[key] = *bytes;
  }
  return files;
}

// A board in mid-June: a configuration with the overall statistics
// bulletin, an old bulletin, a state of 2 calls and a log that grew by one.
void FillBoard(MemoryFileSystem& fs) {
  fs.AddFolder("DISPLAY");
  fs.SetFile("KALOSCOP.CFG", Dos({"CALLERS_LOG=CALLERS.LOG", "DISPLAY_DIR=DISPLAY", "STATS_BULL=STATS"}));
  fs.SetFile("CALLERS.LOG", Call(1, "ANN", "06-01-93") + Call(2, "BOB", "06-02-93") + Call(3, "CY", "06-03-93"));
  fs.SetFile("DISPLAY\\STATS.BBS", "old\r\n");
}

TEST(AllOrNothingRun, ASecondRunInTheFolderExitsWithCode3AndChangesNothing) {
  MemoryRun r;
  FillBoard(r.fs);
  const Files before = Snapshot(r.fs);
  {
    const std::unique_ptr<FileLock> first = r.fs.TryLock("KALOSCOP.LCK");
    ASSERT_TRUE(first);
    EXPECT_EQ(r.Go().exitCode, kAnotherRunExitCode);
    EXPECT_EQ(r.outcome.error, "another Kaloscope run is in progress in this folder");
    EXPECT_EQ(Snapshot(r.fs), before);
  }
  // Once the first is over, a run goes ahead and lets go of the lock.
  EXPECT_EQ(r.Go().exitCode, 0) << r.outcome.error;
  EXPECT_FALSE(r.fs.Locked("KALOSCOP.LCK"));
}

// A failure after the scan (here a read-only bulletin), night after night:
// each run changes nothing, so once the sysop mends it the next run counts
// every call once.
TEST(AllOrNothingRun, ARunThatStopsAfterTheScanChangesNothingNightAfterNight) {
  MemoryRun reference;
  FillBoard(reference.fs);
  ASSERT_EQ(reference.Go().exitCode, 0) << reference.outcome.error;

  MemoryRun r;
  FillBoard(r.fs);
  const Files before = Snapshot(r.fs);
  r.fs.SetReadOnly("DISPLAY\\STATS.BBS");
  for (int night = 0; night < 3; ++night) {
    EXPECT_EQ(r.Go().exitCode, 1);
    EXPECT_NE(r.outcome.error.find("DISPLAY\\STATS.BBS"), std::string::npos) << r.outcome.error;
    EXPECT_NE(r.outcome.error.find("read-only"), std::string::npos) << r.outcome.error;
    EXPECT_EQ(Snapshot(r.fs), before) << "night " << night;
  }
  r.fs.SetReadOnly("DISPLAY\\STATS.BBS", false);
  EXPECT_EQ(r.Go().exitCode, 0) << r.outcome.error;
  EXPECT_EQ(Snapshot(r.fs), Snapshot(reference.fs));
  EXPECT_NE(r.File("KALONEWU.LST").find("CY"), std::string::npos);
}

TEST(AllOrNothingRun, ASignalStopsTheRunWithOneLineAndNothingChanged) {
  MemoryRun r;
  FillBoard(r.fs);
  const Files before = Snapshot(r.fs);
  RequestStop(SIGINT);
  EXPECT_EQ(r.Go().exitCode, 1);
  RequestStop(0);
  EXPECT_EQ(r.outcome.error.find('\n'), std::string::npos);
  EXPECT_NE(r.outcome.error.find("SIGINT"), std::string::npos) << r.outcome.error;
  EXPECT_EQ(Snapshot(r.fs), before);
}

TEST(AllOrNothingRun, ADamagedStateFileStopsTheRunAndStays) {
  for (const std::string& state : {std::string(), std::string("garbage\r\n")}) {
    MemoryRun r;
    FillBoard(r.fs);
    r.fs.SetFile("KALOSCOP.DAT", state);
    const Files before = Snapshot(r.fs);
    EXPECT_EQ(r.Go().exitCode, 1);
    EXPECT_NE(r.outcome.error.find("KALOSCOP.DAT"), std::string::npos) << r.outcome.error;
    EXPECT_EQ(Snapshot(r.fs), before);
  }
}

// What an earlier run left is told in one line on the screen: undone when
// it had not committed, finished when it had.
TEST(AllOrNothingRun, TheRunSaysWhatItDidWithWhatTheLastRunLeft) {
  struct Case {
    std::string journal;
    std::string message;
  };
  JournalLines uncommitted, committed;
  std::string killed = uncommitted.Header("X"), finished = committed.Header("X");
  killed += uncommitted.Length({"KALONEWU.LST", -1});
  finished += committed.Commit();
  const std::vector<Case> cases = {{killed, "stopped before saving its results"}, {finished, "had saved its results"}};
  struct Messages : ConsoleListener {
    void Message(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
  };
  for (const Case& c : cases) {
    MemoryRun r;
    FillBoard(r.fs);
    r.fs.SetFile(RunTransaction::kJournal, c.journal);
    Messages messages;
    r.console.SetListener(&messages);
    EXPECT_EQ(r.Go().exitCode, 0) << r.outcome.error;
    bool said = false;
    for (const std::string& line : messages.lines) said = said || line.find(c.message) != std::string::npos;
    EXPECT_TRUE(said) << c.message;
    // Also for a quiet run, which shows nothing else of a run that went well.
    ASSERT_EQ(r.outcome.warnings.size(), 1u);
    EXPECT_NE(r.outcome.warnings[0].find(c.message), std::string::npos) << r.outcome.warnings[0];
    EXPECT_FALSE(r.Has(RunTransaction::kJournal));
  }
}

// A month-change run: the bulletins describe the finished month, and at
// its end the archive, the new log and the month's files are as the month
// end leaves them, with no file of the run left over.
TEST(AllOrNothingRun, AMonthChangeRunWritesTheFinishedMonthThenRotates) {
  MemoryRun r;
  r.fs.SetFile("KALOSCOP.CFG", Dos({"CALLERS_LOG=CALLERS.LOG"}));
  std::string log;
  for (int day = 1; day <= 11; ++day) log += Call(500 + day, "CALLER" + std::to_string(day), "01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "-93");
  log += Call(512, "EVE", "02-01-93");
  r.fs.SetFile("CALLERS.LOG", log);
  ASSERT_EQ(r.Go("02-01-1993").exitCode, 0) << r.outcome.error;
  // What the run says of it: January's calls, and where its log is kept.
  EXPECT_EQ(r.outcome.callsCounted, 11);
  EXPECT_EQ(r.outcome.callsInMonth, 11);
  EXPECT_EQ(r.outcome.monthEnded.month, 1);
  EXPECT_EQ(r.outcome.monthEnded.year, 93);
  EXPECT_EQ(r.outcome.archive, "Jan93.LOG");

  // The overall statistics (no STATS_BULL key: NONE.BBS) cover January's
  // eleven calls only, from the 1st to the 11th.
  const std::string stats = r.File("NONE.BBS");
  const size_t at = stats.find("Statistics for 11 callers.");
  ASSERT_NE(at, std::string::npos) << stats;
  std::string line = stats.substr(stats.rfind('\n', at) + 1);
  line = line.substr(0, line.find('\r'));
  EXPECT_EQ(line.substr(6, 8), "01-01-93") << line;
  EXPECT_EQ(line.substr(65, 8), "01-11-93") << line;

  EXPECT_EQ(r.File("Jan93.LOG"), log);
  EXPECT_EQ(r.File("KALONEWU.Jan").find("[ ] CALLER1 is a new user as of 01-01-93"), 0u);
  EXPECT_NE(r.File("CALLERS.LOG").find("CALLER # 512"), std::string::npos);
  for (const char* gone : {"NEW.LOG", "KALOSCOP.DAT", "KALOUSER.LOG", "KALONEWU.LST", "KALODN01.LOG",
                           RunTransaction::kJournal}) {
    EXPECT_FALSE(r.Has(gone)) << gone;
  }
  for (const auto& [key, bytes] : Snapshot(r.fs)) EXPECT_FALSE(key.starts_with("KS")) << key;
}

}  // namespace
}  // namespace kalo
