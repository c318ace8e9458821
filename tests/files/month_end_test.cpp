// The month end: archiving the callers log, NEW.LOG in its place, the
// month's copy of the new-user list, and the rotation of the month's files.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "files/board_files.h"
#include "files/configuration_file.h"
#include "files/month_end.h"
#include "files/run_transaction.h"
#include "platform/console.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"

namespace kalo {
namespace {

// A memory file system whose renames or replacements onto one path fail.
class RefusingFileSystem : public MemoryFileSystem {
 public:
  std::string refuseRenameTo, refuseReplaceOf;
  bool Rename(const std::string& from, const std::string& to) override {
    if (Key(to) == Key(refuseRenameTo)) return false;
    return MemoryFileSystem::Rename(from, to);
  }
  bool Replace(const std::string& from, const std::string& to) override {
    if (Key(to) == Key(refuseReplaceOf)) return false;
    return MemoryFileSystem::Replace(from, to);
  }
};

const std::string kJanuary = "January's calls\r\n";
const std::string kFebruary = "February's calls\r\n";

// The files as the month end finds them: the finished month's callers log,
// which the scan read to its end; in the run, NEW.LOG as the scan writes it.
struct MonthEnd {
  RefusingFileSystem fs;
  Console console;
  std::string callersLog;
  FinishedMonth finished;

  MonthEnd(int month, int year, const std::string& log = "C:\\SF\\CALLERS.LOG")
      : callersLog(log), finished{month, year} {
    fs.AddFolder(DosDirectory(log));
    fs.SetFile(log, kJanuary);
  }
  // The board's files: the data files and this callers log.
  BoardFiles Board() const {
    Settings settings;
    settings.callersLog = callersLog;
    return BoardFiles(settings);
  }
  // The month end of a run, then its commit. `addedMeanwhile` is what the
  // board appends to the log after the scan read it.
  void RunCommands(const std::string& addedMeanwhile = "") {
    RunTransaction run(fs, "T00001");
    run.Begin(Board());
    auto out = run.OpenWrite("NEW.LOG", WriteMode::Truncate);
    out->Write(kFebruary);
    out->Close();
    if (!addedMeanwhile.empty()) fs.SetFile(callersLog, kJanuary + addedMeanwhile);
    RunMonthEndCommands(run, callersLog, finished, kJanuary.size());
    run.Commit();
  }
  std::string File(const std::string& name) const {
    const std::string* f = fs.Find(name);
    return f ? *f : "<missing>";
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& [k, v] : fs.Files()) names.insert(k);
    return names;
  }
};

TEST(MonthEnd, ArchiveNameIsMonthAndTwoDigitYear) {
  struct Case {
    FinishedMonth finished;
    const char* name;
  } cases[] = {{{1, 93}, "Jan93.LOG"}, {{12, 93}, "Dec93.LOG"}, {{5, 5}, "May05.LOG"}, {{9, 0}, "Sep00.LOG"}};
  for (const Case& c : cases) EXPECT_EQ(ArchiveName(c.finished), c.name);
}

TEST(MonthEnd, TheMonthOfAnArchivesName) {
  struct Case {
    const char* name;
    int month, year;  // 0: no archive's name
  } cases[] = {{"Jan93.LOG", 1, 93},    {"dec05.log", 12, 5},   {"Sep93_12.LOG", 9, 93}, {"Jan93_.LOG", 0, 0},
               {"Jan93.TXT", 0, 0},     {"Xyz93.LOG", 0, 0},    {"Jan9.LOG", 0, 0},      {"Jan93.LOG.BAK", 0, 0},
               {"Jan93_1x.LOG", 0, 0},  {"CALLERS.LOG", 0, 0}};
  for (const Case& c : cases) {
    const auto m = MonthOfArchiveName(c.name);
    EXPECT_EQ(m ? m->month : 0, c.month) << c.name;
    EXPECT_EQ(m ? m->year : 0, c.year) << c.name;
  }
}

TEST(MonthEnd, OldLogArchivedNewLogInItsPlaceListCopied) {
  MonthEnd m(12, 93);
  m.fs.SetFile("KALONEWU.LST", "NEW USER\r\n");
  m.RunCommands();
  EXPECT_EQ(m.File("C:\\SF\\Dec93.LOG"), kJanuary);
  EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"), kFebruary);
  EXPECT_EQ(m.File("KALONEWU.Dec"), "NEW USER\r\n");
  EXPECT_EQ(m.File("KALONEWU.LST"), "NEW USER\r\n");  // deleted later, by the rotation
  // NEW.LOG, the run's new files and its journal are gone.
  EXPECT_EQ(m.Names(), (std::set<std::string>{"C:\\SF\\DEC93.LOG", "C:\\SF\\CALLERS.LOG", "KALONEWU.DEC",
                                               "KALONEWU.LST"}));
}

TEST(MonthEnd, CallersLogInTheCurrentFolderWithoutNewUsers) {
  MonthEnd m(1, 94, "CALLERS.LOG");
  m.RunCommands();
  EXPECT_EQ(m.Names(), (std::set<std::string>{"JAN94.LOG", "CALLERS.LOG"}));
  EXPECT_EQ(m.File("JAN94.LOG"), kJanuary);
}

// Calls the board logged while the run worked belong to the new month: they
// follow it in the callers log and stay out of the archive. The callers log
// is rewritten in place, so a board that keeps it open goes on writing to
// the same file.
TEST(MonthEnd, CallsAddedDuringTheRunGoToTheNewLog) {
  MonthEnd m(1, 93);
  m.RunCommands("CALLER # 900\r\nJOHN DOE called at 00:05:00 on 02-01-93\r\nJOHN DO");
  EXPECT_EQ(m.File("C:\\SF\\Jan93.LOG"), kJanuary);
  EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"),
            kFebruary + "CALLER # 900\r\nJOHN DOE called at 00:05:00 on 02-01-93\r\nJOHN DO");
}

// The callers log's folder name holds a blank: the archive and the new log
// land in that folder, under the name the configuration gave.
TEST(MonthEnd, FolderNameWithABlank) {
  MemoryFileSystem config;
  config.SetFile("KALOSCOP.CFG", "CALLERS_LOG = sf logs\\callers.log\r\n");
  DoorTable doors = NewDoorTable();
  BulletinTable bulletins = NewBulletinTable();
  const std::string callersLog = ReadConfiguration(config, doors, bulletins).callersLog;
  ASSERT_EQ(callersLog, "SF LOGS\\CALLERS.LOG");

  MonthEnd m(1, 93, callersLog);
  m.fs.SetFile("KALONEWU.LST", "NEW USER\r\n");
  m.RunCommands();
  EXPECT_EQ(m.File("SF LOGS\\Jan93.LOG"), kJanuary);
  EXPECT_EQ(m.File("SF LOGS\\CALLERS.LOG"), kFebruary);
  EXPECT_EQ(m.Names(), (std::set<std::string>{"SF LOGS\\JAN93.LOG", "SF LOGS\\CALLERS.LOG", "KALONEWU.JAN",
                                               "KALONEWU.LST"}));
}

TEST(MonthEnd, TakenArchiveNamesAreKeptAndTheFirstFreeOneUsed) {
  MonthEnd m(1, 93);
  m.fs.SetFile("C:\\SF\\JAN93.LOG", "first archive\r\n");
  m.fs.SetFile("C:\\SF\\Jan93_1.LOG", "second archive\r\n");
  m.fs.SetFile("Jan93_2.LOG", "same name, other folder\r\n");
  m.RunCommands();
  EXPECT_EQ(m.File("C:\\SF\\Jan93.LOG"), "first archive\r\n");
  EXPECT_EQ(m.File("C:\\SF\\Jan93_1.LOG"), "second archive\r\n");
  EXPECT_EQ(m.File("C:\\SF\\Jan93_2.LOG"), kJanuary);
  EXPECT_EQ(m.File("Jan93_2.LOG"), "same name, other folder\r\n");
  EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"), kFebruary);
  EXPECT_FALSE(m.fs.Exists("NEW.LOG"));
}

// An archive that cannot be put in place stops the run after its commit
// point: the callers log is left as it was (the finished month is not in
// the archive yet), and the next run finishes the month end.
TEST(MonthEnd, RefusedArchiveLeavesTheLogAndTheNextRunFinishes) {
  MonthEnd m(1, 93);
  m.fs.SetFile("KALONEWU.LST", "NEW USER\r\n");
  m.fs.refuseReplaceOf = "C:\\SF\\Jan93.LOG";
  try {
    m.RunCommands();
    FAIL() << "the run should stop";
  } catch (const RunError& e) {
    EXPECT_NE(std::string(e.what()).find("Jan93.LOG"), std::string::npos) << e.what();
  }
  EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"), kJanuary);
  EXPECT_FALSE(m.fs.Exists("C:\\SF\\Jan93.LOG"));
  EXPECT_TRUE(m.fs.Exists(RunTransaction::kJournal));

  m.fs.refuseReplaceOf.clear();
  EXPECT_EQ(RunTransaction::Recover(m.fs, m.Board()), RunTransaction::Leftover::Completed);
  EXPECT_EQ(m.File("C:\\SF\\Jan93.LOG"), kJanuary);
  EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"), kFebruary);
  EXPECT_EQ(m.File("KALONEWU.Jan"), "NEW USER\r\n");
  EXPECT_EQ(m.Names(), (std::set<std::string>{"C:\\SF\\JAN93.LOG", "C:\\SF\\CALLERS.LOG", "KALONEWU.JAN",
                                               "KALONEWU.LST"}));
}

// The callers log's month end stopped at any step after the commit point:
// the next run finishes it, and neither month loses a line, not even the
// calls the board added while the run worked.
// A month-end run stopped at its `failAt`-th operation from its commit on
// (the board having logged `added` after the scan); false when the commit
// has fewer operations, so that nothing stopped it.
bool StopMonthEndAt(MonthEnd& m, int failAt, const std::string& added) {
  testing::FaultyFileSystem faulty(m.fs);
  RunTransaction run(faulty, "T00001");
  run.Begin(m.Board());
  auto out = run.OpenWrite("NEW.LOG", WriteMode::Truncate);
  out->Write(kFebruary);
  out->Close();
  m.fs.SetFile(m.callersLog, kJanuary + added);
  RunMonthEndCommands(run, m.callersLog, m.finished, kJanuary.size());
  faulty.FailOperation(static_cast<int>(faulty.Log().size()) + failAt);
  try {
    run.Commit();
  } catch (const RunError&) {
  }
  return faulty.Fired().has_value();
}

TEST(MonthEnd, TheNextRunFinishesAMonthEndStoppedAtAnyStep) {
  const std::string added = "CALLER # 900\r\n";
  int finished = 0;
  for (int failAt = 1;; ++failAt) {
    MonthEnd m(1, 93);
    if (!StopMonthEndAt(m, failAt, added)) break;
    // The next run.
    RunTransaction::Recover(m.fs, m.Board());
    if (!m.fs.Exists("C:\\SF\\Jan93.LOG")) {
      // The commit itself failed: nothing changed.
      EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"), kJanuary + added) << failAt;
      continue;
    }
    ++finished;
    EXPECT_EQ(m.File("C:\\SF\\Jan93.LOG"), kJanuary) << failAt;
    EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"), kFebruary + added) << failAt;
    EXPECT_EQ(m.Names(), (std::set<std::string>{"C:\\SF\\JAN93.LOG", "C:\\SF\\CALLERS.LOG"})) << failAt;
  }
  EXPECT_GT(finished, 5);
}

// The board goes on taking calls while a month-end run is stopped at any
// step and before the next run finishes or undoes it: the calls it logged
// meanwhile end up after the new month, or after the finished month when
// the commit itself failed.
TEST(MonthEnd, CallsLoggedWhileTheRunIsStoppedAreKept) {
  const std::string added = "CALLER # 900\r\n";
  const std::string later = "CALLER # 901\r\n";
  int finished = 0;
  for (int failAt = 1;; ++failAt) {
    MonthEnd m(1, 93);
    if (!StopMonthEndAt(m, failAt, added)) break;
    {
      auto log = m.fs.OpenWrite(m.callersLog, WriteMode::Append);
      log->Write(later);
      log->Close();
    }
    RunTransaction::Recover(m.fs, m.Board());
    if (!m.fs.Exists("C:\\SF\\Jan93.LOG")) {
      EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"), kJanuary + added + later) << failAt;
      continue;
    }
    ++finished;
    EXPECT_EQ(m.File("C:\\SF\\Jan93.LOG"), kJanuary) << failAt;
    EXPECT_EQ(m.File("C:\\SF\\CALLERS.LOG"), kFebruary + added + later) << failAt;
  }
  EXPECT_GT(finished, 5);
}

// A power cut took the line end of the journal's last line (after the
// commit point); the next run's recovery appends its own lines after it and
// may stop at any of its operations: the run after that still reads every
// line whole and finishes the month end.
TEST(MonthEnd, LinesAppendedAfterALastLineThatLostItsLineEndStandAlone) {
  int cutShort = 0;
  for (int stopAt = 1;; ++stopAt) {
    MonthEnd m(1, 93);
    if (!StopMonthEndAt(m, stopAt, "")) break;
    const std::string* journal = m.fs.Find(RunTransaction::kJournal);
    if (!journal || journal->find("COMMIT") == std::string::npos) continue;
    m.fs.SetFile(RunTransaction::kJournal, journal->substr(0, journal->size() - 2));
    ++cutShort;
    for (int recoveryStopsAt = 1;; ++recoveryStopsAt) {
      MemoryFileSystem next = m.fs.Copy();
      testing::FaultyFileSystem recovering(next);
      recovering.FailOperation(recoveryStopsAt);
      try {
        RunTransaction::Recover(recovering, m.Board());
      } catch (const RunError&) {
      }
      ASSERT_NO_THROW(RunTransaction::Recover(next, m.Board())) << stopAt << " " << recoveryStopsAt;
      const std::string* archive = next.Find("C:\\SF\\Jan93.LOG");
      const std::string* log = next.Find("C:\\SF\\CALLERS.LOG");
      ASSERT_TRUE(archive && log) << stopAt << " " << recoveryStopsAt;
      EXPECT_EQ(*archive, kJanuary) << stopAt << " " << recoveryStopsAt;
      EXPECT_EQ(*log, kFebruary) << stopAt << " " << recoveryStopsAt;
      if (!recovering.Fired()) break;
    }
  }
  EXPECT_GT(cutShort, 3);
}

TEST(MonthEnd, RotationDeletesTheMonthsFilesAndAgesTheDownloadLogs) {
  MonthEnd m(1, 93);
  for (const char* name : {"KALOSCOP.DAT", "KALODOOR.LOG", "KALOBULL.LOG", "KALOUSER.LOG",
                           "KALONEWU.LST", "KALODN1K.LOG", "KALOUPLD.LST", "KALOTOUT.LST",
                           "KALOTEST.LST"}) {
    m.fs.SetFile(name, std::string("bytes of ") + name);
  }
  m.fs.SetFile("KALODN01.LOG", "this month");
  m.fs.SetFile("KALODN02.LOG", "last month");
  m.fs.SetFile("KALODN03.LOG", "the month before");
  m.console.SetTextArea(10, 22);
  AnnounceMonthChange(m.fs, m.console);

  EXPECT_EQ(m.File("KALODN03.LOG"), "last month");
  EXPECT_EQ(m.File("KALODN02.LOG"), "this month");
  for (const char* kept : {"KALODN1K.LOG", "KALOUPLD.LST", "KALOTOUT.LST", "KALOTEST.LST"}) {
    EXPECT_EQ(m.File(kept), std::string("bytes of ") + kept);
  }
  EXPECT_EQ(m.Names(), (std::set<std::string>{"C:\\SF\\CALLERS.LOG", "KALODN02.LOG",
                                               "KALODN03.LOG", "KALODN1K.LOG", "KALOUPLD.LST",
                                               "KALOTOUT.LST", "KALOTEST.LST"}));

  const char* rows[] = {"KALOSCOP.DAT", "KALODOOR.LOG", "KALOBULL.LOG",
                        "KALODN03.LOG", "KALONEWU.LST", "KALOUSER.LOG"};
  for (int i = 0; i < 6; ++i) {
    std::string expected = std::string("  ") + rows[i] + " Deleted ";
    EXPECT_EQ(m.console.RowText(10 + i).substr(0, expected.size()), expected);
    EXPECT_EQ(m.console.At(10 + i, 3).attr, 7);
  }
  EXPECT_EQ(m.console.RowText(16).substr(0, 20), std::string(20, ' '));
}

TEST(MonthEnd, FirstMonthOfUseLeavesOneMonthOfDownloads) {
  MonthEnd m(1, 93);
  m.fs.SetFile("KALODN01.LOG", "this month");
  AnnounceMonthChange(m.fs, m.console);
  EXPECT_EQ(m.File("KALODN02.LOG"), "this month");
  EXPECT_FALSE(m.fs.Exists("KALODN01.LOG"));
  EXPECT_FALSE(m.fs.Exists("KALODN03.LOG"));  // deleted files are not left behind
  EXPECT_FALSE(m.fs.Exists("KALOSCOP.DAT"));
}

// A board that goes on writing calls to the callers log while the month
// end rewrites it: before each operation on the log, one more piece of its
// calls. It appends (as a program that opens the log for appending does),
// or writes at its own place in the file (as a DOS program's open handle
// does, unaware that the file got shorter).
class BusyBoard : public MemoryFileSystem {
 public:
  enum class Writes { Appending, AtItsOwnPlace };
  std::string log, pending;
  size_t piece = 1;
  Writes writes = Writes::Appending;
  uint64_t place = 0;  // where a board at its own place writes next

  std::unique_ptr<RandomFile> OpenRandom(const std::string& path) override {
    auto file = MemoryFileSystem::OpenRandom(path);
    if (Key(path) != Key(log)) return file;
    return std::make_unique<Watched>(*this, std::move(file));
  }
  void WriteOnePiece(RandomFile& file) {
    if (pending.empty()) return;
    const std::string bytes = pending.substr(0, piece);
    pending.erase(0, bytes.size());
    if (writes == Writes::Appending) place = file.Size();
    file.WriteAt(place, bytes);
    place += bytes.size();
  }

 private:
  class Watched : public RandomFile {
   public:
    Watched(BusyBoard& board, std::unique_ptr<RandomFile> inner) : board_(board), inner_(std::move(inner)) {}
    uint64_t Size() override { return Step().Size(); }
    size_t ReadAt(uint64_t offset, char* buffer, size_t n) override { return Step().ReadAt(offset, buffer, n); }
    void WriteAt(uint64_t offset, std::string_view bytes) override { Step().WriteAt(offset, bytes); }
    void Truncate(uint64_t size) override { Step().Truncate(size); }
    void Sync() override { Step().Sync(); }
    void Close() override { inner_->Close(); }

   private:
    RandomFile& Step() {
      board_.WriteOnePiece(*inner_);
      return *inner_;
    }
    BusyBoard& board_;
    std::unique_ptr<RandomFile> inner_;
  };
};

// Calls the board logs during a month-change run's commit are all in the
// new callers log, in order, after the new month, whether the board writes
// a line at a time, a call at a time or in small pieces; a board writing
// at its own place leaves only NUL bytes before its lines, which the scan
// passes over. Also when the new month's log is longer than the finished
// month's (the log then grows first).
TEST(MonthEnd, NoCallTheBoardWritesDuringTheMonthEndIsLost) {
  std::string calls;
  for (int n = 900; n < 912; ++n) {
    calls += "CALLER # " + std::to_string(n) + "\r\nJOHN DOE called at 00:05:00 on 02-01-93\r\nJOHN DOE off\r\n";
  }
  std::string longMonth;
  for (int n = 0; n < 40; ++n) longMonth += "A line of the finished month, long enough\r\n";
  struct Case {
    const char* what;
    size_t piece;
    BusyBoard::Writes writes;
    std::string january;
  } cases[] = {
      {"a line at a time", 14, BusyBoard::Writes::Appending, longMonth},
      {"a call at a time", calls.size() / 12, BusyBoard::Writes::Appending, longMonth},
      {"in pieces", 5, BusyBoard::Writes::Appending, longMonth},
      {"at its own place", 14, BusyBoard::Writes::AtItsOwnPlace, longMonth},
      {"after a short month", 7, BusyBoard::Writes::Appending, kJanuary},
  };
  for (const Case& c : cases) {
    BusyBoard fs;
    fs.AddFolder("SF");
    fs.log = "SF\\CALLERS.LOG";
    fs.SetFile(fs.log, c.january + "CALLER # 899\r\n");
    const uint64_t readUpTo = c.january.size();
    fs.piece = c.piece;
    fs.writes = c.writes;
    fs.place = c.january.size() + 14;
    fs.pending = calls;
    Settings settings;
    settings.callersLog = fs.log;
    {
      RunTransaction run(fs, "T00001");
      run.Begin(BoardFiles(settings));
      auto out = run.OpenWrite("NEW.LOG", WriteMode::Truncate);
      out->Write(kFebruary);
      out->Close();
      RunMonthEndCommands(run, fs.log, FinishedMonth{1, 93}, readUpTo);
      run.Commit();
    }
    // What the board had not written yet, it writes now.
    {
      auto log = fs.OpenRandom(fs.log);
      while (!fs.pending.empty()) log->Size();
    }
    EXPECT_EQ(*fs.Find("SF\\Jan93.LOG"), c.january) << c.what;
    std::string now = *fs.Find(fs.log);
    if (c.writes == BusyBoard::Writes::AtItsOwnPlace) {
      // NUL bytes only at the start of a line.
      for (size_t at = now.find('\0'); at != std::string::npos; at = now.find('\0', at + 1)) {
        EXPECT_TRUE(at == 0 || now[at - 1] == '\n' || now[at - 1] == '\0') << c.what << " at " << at;
      }
      now.erase(std::remove(now.begin(), now.end(), '\0'), now.end());
    }
    EXPECT_EQ(now, kFebruary + "CALLER # 899\r\n" + calls) << c.what;
  }
}

}  // namespace
}  // namespace kalo
