// The month end: archiving the callers log, NEW.LOG in its place, the
// month's copy of the new-user list, and the rotation of the month's files.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "callerlog/month_change.h"
#include "driver/run.h"
#include "driver/run_sequence.h"
#include "test_support.h"

namespace kalo {
namespace {

// A memory file system whose renames or replacements onto one path fail.
class RefusingFileSystem : public MemoryFileSystem {
 public:
  // A test sets one of these to the single target path it wants refused. Both sides of the
  // comparison go through Key, so Jan93.LOG and JAN93.LOG count as the same file.
  std::string refuseRenameTo, refuseReplaceOf;
  bool Rename(const std::string& from, const std::string& to) override {
    // The refusal comes before the base class is called, so a failed rename leaves both the source
    // and the target as they were.
    if (Key(to) == Key(refuseRenameTo)) return false;
    return MemoryFileSystem::Rename(from, to);
  }
  bool Replace(const std::string& from, const std::string& to) override {
    if (Key(to) == Key(refuseReplaceOf)) return false;
    return MemoryFileSystem::Replace(from, to);
  }
};

// The state the month end starts from: the finished month's log in its place, the new month's in
// NEW.LOG, and a run that knows the month changed. Run is built from the four members above it,
// and members are initialized in order of declaration, so it must stay below them.
struct MonthEnd {
  RefusingFileSystem fs;
  Console console;
  // The date stays in February 1993 even for tests that finish a December: the archive's name
  // follows PreviousMonth and PreviousYear, not the clock.
  FixedClock clock{"02-01-1993"};
  Random random{1};
  Run run{fs, console, clock, random};

  MonthEnd(float month, float year, const std::string& callersLog = "C:\\SF\\CALLERS.LOG") {
    fs.AddFolder("C:\\SF");
    run.settings.CALLERS_LOG = callersLog;
    run.MonthChanged = 1;
    run.PreviousMonth = month;
    run.PreviousYear = year;
    fs.SetFile(callersLog, "January's calls\r\n");
    // NEW.LOG has no folder whatever the callers log's path is, so with the default path the month
    // end has to bring it from the current folder into C:\SF.
    fs.SetFile("NEW.LOG", "February's calls\r\n");
  }
  // A file that is not there gives a text no test file holds, so a comparison fails with a
  // readable message instead of dereferencing null.
  std::string File(const std::string& name) const {
    const std::string* f = fs.Find(name);
    return f ? *f : "<missing>";
  }
  // The names are the file system's keys, which are in capitals: a file archived as Dec93.LOG is
  // expected here as DEC93.LOG, while File() finds it under either spelling.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& [k, v] : fs.Files()) names.insert(k);
    return names;
  }
};

TEST(MonthEnd, ArchiveNameIsMonthAndTwoDigitYear) {
  // Years below ten keep two digits: 5 gives May05.LOG and 0 gives Sep00.LOG.
  struct Case {
    float month, year;
    const char* name;
  } cases[] = {{1, 93, "Jan93.LOG"}, {12, 93, "Dec93.LOG"}, {5, 5, "May05.LOG"}, {9, 0, "Sep00.LOG"}};
  for (const Case& c : cases) {
    MonthEnd m(c.month, c.year);
    EXPECT_EQ(ArchiveName(m.run), c.name);
  }
}

TEST(MonthEnd, OldLogArchivedNewLogInItsPlaceListCopied) {
  MonthEnd m(12, 93);
  m.fs.SetFile("KALONEWU.LST", "NEW USER\r\n");
  RunMonthEndCommands(m.run);
  EXPECT_EQ(m.File("C:\\SF\\Dec93.LOG"), "January's calls\r\n");
  EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"), "February's calls\r\n");
  EXPECT_EQ(m.File("KALONEWU.Dec"), "NEW USER\r\n");
  EXPECT_EQ(m.File("KALONEWU.LST"), "NEW USER\r\n");  // deleted later, by the rotation
  // The whole set is compared, which also shows that NEW.LOG was moved rather than copied and that
  // no working file stayed behind.
  EXPECT_EQ(m.Names(), (std::set<std::string>{"C:\\SF\\DEC93.LOG", "C:\\SF\\CALLERS.LOG",
                                               "KALONEWU.DEC", "KALONEWU.LST"}));
}

// A log path without a folder puts the archive in the current folder too, and a missing
// KALONEWU.LST is no error: no month copy is made.
TEST(MonthEnd, CallersLogInTheCurrentFolderWithoutNewUsers) {
  MonthEnd m(1, 94, "CALLERS.LOG");
  RunMonthEndCommands(m.run);
  EXPECT_EQ(m.Names(), (std::set<std::string>{"JAN94.LOG", "CALLERS.LOG"}));
  EXPECT_EQ(m.File("JAN94.LOG"), "January's calls\r\n");
}

// Jan93.LOG is taken, though spelled in capitals, and so is Jan93_1.LOG, which leaves Jan93_2.LOG.
// The file of that name in the current folder does not count, because only the callers log's own
// folder matters.
TEST(MonthEnd, TakenArchiveNamesAreKeptAndTheFirstFreeOneUsed) {
  MonthEnd m(1, 93);
  m.fs.SetFile("C:\\SF\\JAN93.LOG", "first archive\r\n");
  m.fs.SetFile("C:\\SF\\Jan93_1.LOG", "second archive\r\n");
  m.fs.SetFile("Jan93_2.LOG", "same name, other folder\r\n");
  RunMonthEndCommands(m.run);
  EXPECT_EQ(m.File("C:\\SF\\Jan93.LOG"), "first archive\r\n");
  EXPECT_EQ(m.File("C:\\SF\\Jan93_1.LOG"), "second archive\r\n");
  EXPECT_EQ(m.File("C:\\SF\\Jan93_2.LOG"), "January's calls\r\n");
  EXPECT_EQ(m.File("Jan93_2.LOG"), "same name, other folder\r\n");
  EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"), "February's calls\r\n");
  EXPECT_FALSE(m.fs.Exists("NEW.LOG"));
}

TEST(MonthEnd, RefusedArchiveStopsBeforeAnythingIsReplaced) {
  MonthEnd m(1, 93);
  m.fs.SetFile("KALONEWU.LST", "NEW USER\r\n");
  m.fs.refuseRenameTo = "C:\\SF\\Jan93.LOG";
  auto before = m.fs.Files();
  try {
    RunMonthEndCommands(m.run);
    // FAIL records the failure and returns from the test, so the handler below sees only the run's
    // own stop.
    FAIL() << "the run should stop";
  } catch (const RunError& e) {
    EXPECT_NE(std::string(e.what()).find("Jan93.LOG"), std::string::npos) << e.what();
  }
  EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"), "January's calls\r\n");
  EXPECT_EQ(m.File("NEW.LOG"), "February's calls\r\n");
  // There is no KALONEWU.JAN: the list is copied only after the logs have changed places.
  EXPECT_EQ(m.Names(), (std::set<std::string>{"C:\\SF\\CALLERS.LOG", "NEW.LOG", "KALONEWU.LST"}));
}

TEST(MonthEnd, NewLogThatCannotTakeThePlaceStaysAndStopsTheRun) {
  MonthEnd m(1, 93);
  m.fs.SetFile("KALONEWU.LST", "NEW USER\r\n");
  m.fs.refuseReplaceOf = "C:\\SF\\CALLERS.LOG";
  EXPECT_THROW(RunMonthEndCommands(m.run), RunError);
  // The archive step was already done, so for now there is no CALLERS.LOG at all, but both months
  // are still whole, one in the archive and one in NEW.LOG.
  EXPECT_EQ(m.File("C:\\SF\\Jan93.LOG"), "January's calls\r\n");
  EXPECT_EQ(m.File("NEW.LOG"), "February's calls\r\n");
  EXPECT_EQ(m.Names(), (std::set<std::string>{"C:\\SF\\JAN93.LOG", "NEW.LOG", "KALONEWU.LST"}));
}

// The rotation deletes KALONEWU.LST, so its month copy must be there first.
TEST(MonthEnd, NewUserListThatCannotBeCopiedStopsTheRunAndStays) {
  MonthEnd m(1, 93);
  m.fs.SetFile("KALONEWU.LST", "NEW USER\r\n");
  // The copy reaches its final name through Replace, so refusing that path makes the copying fail
  // after both log steps have succeeded.
  m.fs.refuseReplaceOf = "KALONEWU.Jan";
  try {
    RunMonthEndCommands(m.run);
    FAIL() << "the run should stop";
  } catch (const RunError& e) {
    EXPECT_NE(std::string(e.what()).find("KALONEWU.LST"), std::string::npos) << e.what();
  }
  EXPECT_EQ(m.File("KALONEWU.LST"), "NEW USER\r\n");
  EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"), "February's calls\r\n");
}

TEST(MonthEnd, RotationDeletesTheMonthsFilesAndAgesTheDownloadLogs) {
  MonthEnd m(1, 93);
  // The first five are deleted by the rotation; the last four have similar names but must survive
  // with their bytes unchanged.
  for (const char* name : {"KALOSCOP.DAT", "KALODOOR.LOG", "KALOBULL.LOG", "KALOUSER.LOG",
                           "KALONEWU.LST", "KALODN1K.LOG", "KALOUPLD.LST", "KALOTOUT.LST",
                           "KALOTEST.LST"}) {
    m.fs.SetFile(name, std::string("bytes of ") + name);
  }
  // Each log moves up one number and the oldest drops out. 03 has to go before 02 takes its name,
  // and 02 before 01 does, or a month would be overwritten.
  m.fs.SetFile("KALODN01.LOG", "this month");
  m.fs.SetFile("KALODN02.LOG", "last month");
  m.fs.SetFile("KALODN03.LOG", "the month before");
  m.console.SetTextArea(10, 22);
  // Only the rotation runs here, without RunMonthEndCommands, so CALLERS.LOG and NEW.LOG are
  // expected to stay where they are.
  AnnounceMonthChange(m.run);

  EXPECT_EQ(m.File("KALODN03.LOG"), "last month");
  EXPECT_EQ(m.File("KALODN02.LOG"), "this month");
  for (const char* kept : {"KALODN1K.LOG", "KALOUPLD.LST", "KALOTOUT.LST", "KALOTEST.LST"}) {
    EXPECT_EQ(m.File(kept), std::string("bytes of ") + kept);
  }
  EXPECT_EQ(m.Names(), (std::set<std::string>{"C:\\SF\\CALLERS.LOG", "NEW.LOG", "KALODN02.LOG",
                                               "KALODN03.LOG", "KALODN1K.LOG", "KALOUPLD.LST",
                                               "KALOTOUT.LST", "KALOTEST.LST"}));

  // The order of the messages on screen, from row 10 on. KALODN01.LOG and KALODN02.LOG have no
  // row, since they are renamed and not deleted.
  const char* rows[] = {"KALOSCOP.DAT", "KALODOOR.LOG", "KALOBULL.LOG",
                        "KALODN03.LOG", "KALONEWU.LST", "KALOUSER.LOG"};
  for (int i = 0; i < 6; ++i) {
    std::string expected = std::string("  ") + rows[i] + " Deleted ";
    EXPECT_EQ(m.console.RowText(10 + i).substr(0, expected.size()), expected);
    EXPECT_EQ(m.console.At(10 + i, 3).attr, 7);
  }
  // Six messages fill rows 10 to 15; a blank row 16 shows that no seventh was written.
  EXPECT_EQ(m.console.RowText(16).substr(0, 20), std::string(20, ' '));
}

TEST(MonthEnd, FirstMonthOfUseLeavesOneMonthOfDownloads) {
  MonthEnd m(1, 93);
  // None of the files to be deleted exists, and the rotation must get past each of them without
  // stopping.
  m.fs.SetFile("KALODN01.LOG", "this month");
  AnnounceMonthChange(m.run);
  EXPECT_EQ(m.File("KALODN02.LOG"), "this month");
  EXPECT_FALSE(m.fs.Exists("KALODN01.LOG"));
  EXPECT_FALSE(m.fs.Exists("KALODN03.LOG"));  // deleted files are not left behind
  EXPECT_FALSE(m.fs.Exists("KALOSCOP.DAT"));
}

}  // namespace
}  // namespace kalo

namespace kalo {
namespace {

// Eleven calls of January 1993, then the first call of February.
std::string JanuaryThenFebruary() {
  std::vector<std::string> lines;
  // Caller 501 is on 01-01-93 and caller 511 on 01-11-93; days below 10 get a leading zero to keep
  // the date at eight characters.
  for (int i = 1; i <= 11; ++i) {
    lines.push_back("CALLER # " + std::to_string(500 + i));
    lines.push_back("EVE HART called at 10:00:00 on 01-" + std::string(i < 10 ? "0" : "") +
                    std::to_string(i) + "-93 at 2400 Baud.");
  }
  lines.push_back("CALLER # 512");
  lines.push_back("EVE HART called at 10:00:00 on 02-01-93 at 2400 Baud.");
  return testing::Dos(lines);
}

TEST(MonthEnd, WholeRunStopsWithCode1WhenTheOldLogCannotBeArchived) {
  RefusingFileSystem fs;
  fs.SetFile("KALOSCOP.CFG", testing::Dos({"CALLERS_LOG=CALLERS.LOG"}));
  fs.SetFile("CALLERS.LOG", JanuaryThenFebruary());
  fs.SetFile("KALONEWU.LST", testing::Dos({"[ ] EVE HART is a new user as of 01-01-93"}));
  fs.refuseRenameTo = "Jan93.LOG";
  Console console;
  FixedClock clock("02-01-1993");
  Random random(1);
  RunOutcome outcome = RunKaloscope(fs, console, clock, random);

  // Here the error does not leave as an exception: the run returns it as an exit code and a text.
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.error.find("Jan93.LOG"), std::string::npos) << outcome.error;
  // The scan only copies February's call to NEW.LOG; the old log still holds both months.
  EXPECT_EQ(*fs.Find("CALLERS.LOG"), JanuaryThenFebruary());
  ASSERT_NE(fs.Find("NEW.LOG"), nullptr);
  EXPECT_EQ(*fs.Find("NEW.LOG"),
            testing::Dos({">>> This callers log was started at 10:00 on 02-01-93. <<<",
                          "CALLER # 512",
                          "   EVE HART called at 10:00:00 on 02-01-93 at 2400 Baud."}));
  // Nothing of the month was deleted or rotated.
  for (const char* kept : {"KALOSCOP.DAT", "KALONEWU.LST", "KALOUSER.LOG", "KALODN01.LOG"}) {
    // Of these, only KALONEWU.LST was set up above. The run itself wrote the others before it
    // stopped, so finding them shows that the rotation was not reached.
    EXPECT_TRUE(fs.Exists(kept)) << kept;
  }
  EXPECT_FALSE(fs.Exists("KALONEWU.Jan"));
}


TEST(MonthEnd, WholeRunWritesTheFinishedMonthsBulletinsThenRotates) {
  testing::MemoryRun r;
  r.fs.SetFile("KALOSCOP.CFG", testing::Dos({"CALLERS_LOG=CALLERS.LOG"}));
  r.fs.SetFile("CALLERS.LOG", JanuaryThenFebruary());
  ASSERT_EQ(r.Go("02-01-1993").exitCode, 0) << r.outcome.error;

  // The overall statistics (no STATS_BULL key: NONE.BBS) cover January's
  // eleven calls only, from the 1st to the 11th.
  std::string stats = r.File("NONE.BBS");
  size_t at = stats.find("Statistics for 11 callers.");
  ASSERT_NE(at, std::string::npos) << stats;
  // Cuts out the line around the match: from just after the previous line feed, or from the start
  // of the text when there is none (npos + 1 is 0), up to the carriage return.
  std::string line = stats.substr(stats.rfind('\n', at) + 1);
  line = line.substr(0, line.find('\r'));
  EXPECT_EQ(line.substr(6, 8), "01-01-93") << line;
  // The last date is the 11th and not 02-01-93, so the call that revealed the new month is not
  // counted in the old one.
  EXPECT_EQ(line.substr(65, 8), "01-11-93") << line;

  // The archive is the old log under a new name, byte for byte, so it still ends with caller 512.
  EXPECT_EQ(r.File("Jan93.LOG"), JanuaryThenFebruary());
  EXPECT_FALSE(r.Has("NEW.LOG"));
  EXPECT_FALSE(r.Has("KALOSCOP.DAT"));
}

}  // namespace
}  // namespace kalo
