// A run's changes through its transaction: invisible on the disk until the
// commit, read back by the run itself, undone when the run stops before
// the commit, finished by the next run when it stops after it.

#include "files/run_transaction.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "files/board_files.h"
#include "files/journal.h"
#include "model/settings.h"
#include "platform/host_file_system.h"
#include "platform/stop_signals.h"
#include "platform/text_file.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kalo {
namespace {

using Files = std::map<std::string, std::string>;

// The board of these tests: its data files, a bulletin in DISPLAY and the
// callers log.
const BoardFiles& Board() {
  static const BoardFiles board = [] {
    Settings settings;
    settings.callersLog = "CALLERS.LOG";
    settings.bulletins[kStatsBull] = {"DISPLAY\\STATS.BBS", "DISPLAY\\STATS.CLR", "STATS_BULL"};
    return BoardFiles(settings);
  }();
  return board;
}

Files Snapshot(const MemoryFileSystem& fs) {
  Files files;
  for (const auto& [key, bytes] : fs.Files()) files[key] = *bytes;
  return files;
}

std::string Read(FileSystem& fs, const std::string& path) {
  auto in = fs.OpenRead(path);
  std::string bytes, piece(256, '\0');
  for (size_t n; (n = in->Read(piece.data(), piece.size())) > 0;) bytes.append(piece.data(), n);
  return bytes;
}

void Write(FileSystem& fs, const std::string& path, const std::string& bytes, WriteMode mode = WriteMode::Truncate) {
  auto out = fs.OpenWrite(path, mode);
  out->Write(bytes);
  out->Close();
}

// A board's files before a run.
void Fill(MemoryFileSystem& disk) {
  disk.AddFolder("DISPLAY");
  disk.SetFile("KALOSCOP.DAT", "old state\r\n");
  disk.SetFile("KALOUSER.LOG", "old users");
  disk.SetFile("KALONEWU.LST", "[ ] OLD USER\r\n");
  disk.SetFile("DISPLAY\\STATS.BBS", "old bulletin\r\n");
}

// What a run changes: a file replaced whole (through a new file, as the
// run writes every whole file), a bulletin, a list appended to, a file
// deleted, a file renamed, a record file created by its opening.
void Change(RunTransaction& run) {
  ReplaceFileWhole(run, "KALOSCOP.DAT", "new state\r\n");
  Write(run, "DISPLAY\\STATS.BBS", "new bulletin\r\n");
  AppendLine(run, "KALONEWU.LST", "[ ] NEW USER");
  AppendLine(run, "KALOTOUT.LST", "SOMEONE Fell asleep");
  EXPECT_TRUE(run.Remove("KALOUSER.LOG"));
  run.OpenRandom("KALODOOR.LOG")->Close();
}

TEST(RunTransaction, TheRunReadsItsChangesWhichReachTheDiskOnlyAtTheCommit) {
  MemoryFileSystem disk;
  Fill(disk);
  RunTransaction run(disk, "T00001");
  run.Begin(Board());
  Change(run);

  // The run sees its own changes.
  EXPECT_EQ(Read(run, "KALOSCOP.DAT"), "new state\r\n");
  EXPECT_EQ(Read(run, "DISPLAY\\STATS.BBS"), "new bulletin\r\n");
  EXPECT_FALSE(run.Exists("KALOUSER.LOG"));
  EXPECT_TRUE(run.Exists("KALODOOR.LOG"));
  EXPECT_EQ(run.FileSize("KALODOOR.LOG"), 0u);
  // The disk keeps the old files; only the lists grew.
  EXPECT_EQ(*disk.Find("KALOSCOP.DAT"), "old state\r\n");
  EXPECT_EQ(*disk.Find("DISPLAY\\STATS.BBS"), "old bulletin\r\n");
  EXPECT_TRUE(disk.Exists("KALOUSER.LOG"));
  EXPECT_FALSE(disk.Exists("KALODOOR.LOG"));
  EXPECT_EQ(*disk.Find("KALONEWU.LST"), "[ ] OLD USER\r\n[ ] NEW USER\r\n");

  run.Commit();
  EXPECT_EQ(Snapshot(disk), (Files{{"KALOSCOP.DAT", "new state\r\n"},
                                   {"DISPLAY\\STATS.BBS", "new bulletin\r\n"},
                                   {"KALONEWU.LST", "[ ] OLD USER\r\n[ ] NEW USER\r\n"},
                                   {"KALOTOUT.LST", "SOMEONE Fell asleep\r\n"},
                                   {"KALODOOR.LOG", ""}}));
}

TEST(RunTransaction, ARunThatStopsBeforeItsCommitChangesNothing) {
  MemoryFileSystem disk;
  Fill(disk);
  const Files before = Snapshot(disk);
  {
    RunTransaction run(disk, "T00001");
    run.Begin(Board());
    Change(run);
    // Left without a commit (the run stopped on an error): undone.
  }
  EXPECT_EQ(Snapshot(disk), before);
}

// A run killed before its commit leaves its journal and new files; the
// next run undoes them from the journal, the lists cut back.
TEST(RunTransaction, TheNextRunUndoesWhatAKilledRunLeftBeforeItsCommit) {
  MemoryFileSystem disk;
  Fill(disk);
  const Files before = Snapshot(disk);
  {
    RunTransaction run(disk, "T00001");
    run.Begin(Board());
    Change(run);
    // A kill: nothing runs after this point. Keep the disk as it is now.
    MemoryFileSystem copy = disk.Copy();
    EXPECT_NE(Snapshot(copy), before);
    EXPECT_EQ(RunTransaction::Recover(copy, Board()), RunTransaction::Leftover::Undone);
    EXPECT_EQ(Snapshot(copy), before);
    run.Rollback();
  }
  EXPECT_EQ(RunTransaction::Recover(disk, Board()), RunTransaction::Leftover::None);
}

// The board as the test's run leaves it when nothing stops it.
Files UninterruptedRun() {
  MemoryFileSystem reference;
  Fill(reference);
  {
    RunTransaction run(reference, "T00001");
    run.Begin(Board());
    Change(run);
    run.Commit();
  }
  return Snapshot(reference);
}

// A run stopped after its commit point, at any step: the next run finishes
// it, whatever was done already.
TEST(RunTransaction, TheNextRunFinishesACommittedRunFromAnyStep) {
  const Files after = UninterruptedRun();
  MemoryFileSystem fresh;
  Fill(fresh);
  const Files before = Snapshot(fresh);
  int undone = 0, finished = 0;
  for (int failAt = 1;; ++failAt) {
    MemoryFileSystem disk;
    Fill(disk);
    testing::FaultyFileSystem faulty(disk);
    bool committed = false;  // Commit returned
    {
      RunTransaction run(faulty, "T00001");
      run.Begin(Board());
      Change(run);
      faulty.FailOperation(static_cast<int>(faulty.Log().size()) + failAt);
      try {
        run.Commit();
        committed = true;
      } catch (const RunError&) {
      }
    }
    if (!faulty.Fired()) break;  // every step of the commit tried
    if (disk.Exists(RunTransaction::kJournal)) {
      // Stopped after the commit point (or with a new file not yet
      // cleared away): the next run finishes it.
      EXPECT_EQ(RunTransaction::Recover(disk, Board()), RunTransaction::Leftover::Completed) << failAt;
    }
    // Either the commit itself failed and the run was undone, or the run
    // is finished; nothing in between.
    const Files now = Snapshot(disk);
    EXPECT_TRUE(now == after || (!committed && now == before)) << "failing step " << failAt;
    (now == after ? finished : undone) += 1;
  }
  EXPECT_GT(undone, 0);
  EXPECT_GT(finished, 0);
}

TEST(RunTransaction, AJournalCutShortIsAnUncommittedRun) {
  MemoryFileSystem disk;
  Fill(disk);
  disk.SetFile("KSX.001", "a new file");
  disk.SetFile("KALONEWU.LST", "[ ] OLD USER\r\n[ ] LINE OF THE RUN\r\n");
  // The COMMIT line never made it to the disk whole.
  JournalLines lines;
  std::string journal = lines.Header("X");
  journal += lines.Temp("KSX.001");
  journal += lines.Length({"KALONEWU.LST", 14});
  journal += lines.Step(ReplaceStep{"KSX.001", "KALOSCOP.DAT"});
  journal += lines.Commit();
  journal.resize(journal.size() - 5);
  disk.SetFile(RunTransaction::kJournal, journal);
  EXPECT_EQ(RunTransaction::Recover(disk, Board()), RunTransaction::Leftover::Undone);
  EXPECT_EQ(*disk.Find("KALONEWU.LST"), "[ ] OLD USER\r\n");
  EXPECT_EQ(*disk.Find("KALOSCOP.DAT"), "old state\r\n");
  EXPECT_FALSE(disk.Exists("KSX.001"));
  EXPECT_FALSE(disk.Exists(RunTransaction::kJournal));
}

TEST(RunTransaction, AReadOnlyFileStopsTheRunBeforeAnythingChanges) {
  MemoryFileSystem disk;
  Fill(disk);
  disk.SetReadOnly("DISPLAY\\STATS.BBS");
  const Files before = Snapshot(disk);
  {
    RunTransaction run(disk, "T00001");
    run.Begin(Board());
    AppendLine(run, "KALONEWU.LST", "[ ] NEW USER");
    try {
      ReplaceFileWhole(run, "DISPLAY\\STATS.BBS", "new bulletin\r\n");
      FAIL() << "a read-only file was replaced";
    } catch (const RunError& e) {
      EXPECT_EQ(e.Path(), "DISPLAY\\STATS.BBS");
      EXPECT_NE(e.Reason().find("read-only"), std::string::npos) << e.Reason();
    }
  }
  EXPECT_EQ(Snapshot(disk), before);
}

TEST(RunTransaction, ASignalStopsTheRunAtItsNextFileOperation) {
  MemoryFileSystem disk;
  Fill(disk);
  const Files before = Snapshot(disk);
  {
    RunTransaction run(disk, "T00001");
    run.Begin(Board());
    AppendLine(run, "KALONEWU.LST", "[ ] NEW USER");
    RequestStop(SIGTERM);
    try {
      ReplaceFileWhole(run, "KALOSCOP.DAT", "new state\r\n");
      ADD_FAILURE() << "the run went on";
    } catch (const RunError& e) {
      EXPECT_NE(std::string(e.what()).find("SIGTERM"), std::string::npos) << e.what();
    }
    RequestStop(0);
  }
  EXPECT_EQ(Snapshot(disk), before);
}

// A run stopped just after its commit point, before any of its steps:
// the board with the run's new files and journal, and the board before
// and after the run.
struct StoppedRun {
  MemoryFileSystem disk;
  std::string journal;
  Files before, after;
};

StoppedRun StopAfterTheCommitPoint() {
  StoppedRun stopped;
  stopped.after = UninterruptedRun();
  Fill(stopped.disk);
  stopped.before = Snapshot(stopped.disk);
  testing::FaultyFileSystem faulty(stopped.disk);
  faulty.RefuseRenames();
  RunTransaction run(faulty, "T00001");
  run.Begin(Board());
  Change(run);
  EXPECT_THROW(run.Commit(), RunError);
  stopped.journal = *stopped.disk.Find(RunTransaction::kJournal);
  return stopped;
}

// A journal built line by line with its checks.
std::string Journal(const std::vector<std::function<std::string(JournalLines&)>>& records) {
  JournalLines lines;
  std::string journal;
  for (const auto& record : records) journal += record(lines);
  return journal;
}

// Damaged and hand-made journals: each is undone soundly, finished, or
// refused with a message naming KALOSCOP.JNL and nothing changed; no file
// outside the board's own (OUTSIDE.TXT, OTHER\NOTES.TXT) is ever touched.
TEST(RunTransaction, DamagedOrHandMadeJournalsAreUndoneFinishedOrRefused) {
  const StoppedRun stopped = StopAfterTheCommitPoint();
  const std::string& j = stopped.journal;
  // What the next run must make of a journal: anything sound (undone,
  // finished or refused), or, for a journal cut short as a kill or a power
  // cut leaves it, undone before its COMMIT line is whole and finished
  // after.
  enum class Expect { Sound, Undone, Finished };
  struct Case {
    std::string what;
    std::string journal;
    Expect expect = Expect::Sound;
  };
  std::vector<Case> cases;
  const size_t committedFrom = j.find('\r', j.find("COMMIT"));
  for (size_t cut = 0; cut <= j.size(); ++cut) {
    cases.push_back({"cut at byte " + std::to_string(cut), j.substr(0, cut),
                     cut < committedFrom ? Expect::Undone : Expect::Finished});
  }
  for (const std::string& garbage : {std::string("x"), std::string("garbage\r\n"), std::string(8, '\0'),
                                     std::string("\r\n"), std::string("COMMIT\r\n"), j.substr(j.find('\n') + 1)}) {
    cases.push_back({"garbage appended: " + garbage, j + garbage});
  }
  for (size_t start = 0, number = 1; start < j.size(); start = j.find('\n', start) + 1, ++number) {
    const size_t end = j.find('\n', start);
    for (size_t at : {start, (start + end) / 2, end - 1, end}) {
      std::string changed = j;
      changed[at] = static_cast<char>(changed[at] ^ 0x20);
      cases.push_back({"line " + std::to_string(number) + " changed at byte " + std::to_string(at), changed});
    }
  }
  const std::string uncommitted = j.substr(0, j.find("REPLACE"));
  cases.push_back({"a COMMIT line added", uncommitted + "COMMIT\r\n"});
  cases.push_back({"a COMMIT line added with a made-up check", uncommitted + "COMMIT\t00000000\r\n"});
  // Hand-made journals with their checks right, naming files outside the
  // board's own.
  const auto header = [](JournalLines& l) { return l.Header("T00001"); };
  const auto commit = [](JournalLines& l) { return l.Commit(); };
  for (const char* outside : {"OUTSIDE.TXT", "..\\KALOSCOP.DAT", "\\DOS\\COMMAND.COM", "C:\\AUTOEXEC.BAT",
                                     "DISPLAY\\..\\OUTSIDE.TXT", "OTHER\\NOTES.TXT"}) {
    cases.push_back({std::string("a replaced file outside: ") + outside,
                     Journal({header, [&](JournalLines& l) { return l.Step(ReplaceStep{"KST00001.001", outside}); },
                              commit})});
    cases.push_back({std::string("a deleted file outside: ") + outside,
                     Journal({header, [&](JournalLines& l) { return l.Step(DeleteStep{outside}); }, commit})});
    cases.push_back({std::string("a list outside cut back: ") + outside,
                     Journal({header, [&](JournalLines& l) { return l.Length({outside, 0}); }})});
    cases.push_back({std::string("a callers log outside: ") + outside,
                     Journal({header, [&](JournalLines& l) {
                                return l.Step(HandOverStep{outside, "KST00001.001", "KST00001.002", 0, "Jan93.LOG"});
                              },
                              commit})});
  }
  cases.push_back({"a new file of the run outside the board's folders",
                   Journal({header, [](JournalLines& l) { return l.Temp("OTHER\\KST00001.001"); }})});
  cases.push_back({"a new file of another run",
                   Journal({header, [](JournalLines& l) { return l.Step(ReplaceStep{"KSOTHER.001", "KALOSCOP.DAT"}); },
                            commit})});
  cases.push_back({"a step after the COMMIT line",
                   Journal({header, commit, [](JournalLines& l) { return l.Step(DeleteStep{"KALOSCOP.DAT"}); }})});

  const auto lists = {"KALONEWU.LST", "KALOTOUT.LST"};
  for (const Case& c : cases) {
    MemoryFileSystem disk = stopped.disk.Copy();
    disk.SetFile("OUTSIDE.TXT", "not the board's");
    disk.AddFolder("OTHER");
    disk.SetFile("OTHER\\NOTES.TXT", "not the board's either");
    disk.SetFile(RunTransaction::kJournal, c.journal);
    const Files start = Snapshot(disk);
    try {
      RunTransaction::Recover(disk, Board());
    } catch (const RunError& e) {
      EXPECT_EQ(c.expect, Expect::Sound) << c.what << ": refused: " << e.what();
      EXPECT_EQ(e.Path(), RunTransaction::kJournal) << c.what << ": " << e.what();
      EXPECT_EQ(Snapshot(disk), start) << c.what << ": refused, yet changed: " << e.what();
      continue;
    }
    Files now = Snapshot(disk);
    EXPECT_EQ(now["OUTSIDE.TXT"], "not the board's") << c.what;
    EXPECT_EQ(now["OTHER\\NOTES.TXT"], "not the board's either") << c.what;
    now.erase("OUTSIDE.TXT");
    now.erase("OTHER\\NOTES.TXT");
    if (now == stopped.after) {
      EXPECT_NE(c.expect, Expect::Undone) << c.what << ": finished before its COMMIT line";
      continue;
    }
    EXPECT_NE(c.expect, Expect::Finished) << c.what << ": committed, yet not finished";
    // Undone: as before, but a list whose length the journal lost before
    // it grew (a journal cut there never reaches the disk after the
    // list's new lines: its noted lengths are flushed first).
    Files undone = stopped.before;
    const JournalReading read = ParseJournal(c.journal);
    for (const char* list : lists) {
      bool noted = false;
      if (read.contents) {
        for (const NotedLength& n : read.contents->lengths) noted = noted || n.path == list;
      }
      if (!noted) undone[list] = *stopped.disk.Find(list);
    }
    EXPECT_TRUE(now == stopped.before || now == undone) << c.what << ": neither undone nor finished";
  }
}

#ifndef _WIN32
// On the host's disk: a KALOSCOP.JNL that is a link (to a file outside the
// board), a pipe or a folder is refused at once, and nothing is changed or
// written through it.
TEST(RunTransaction, AJournalThatIsNoPlainFileIsRefused) {
  namespace stdfs = std::filesystem;
  const stdfs::path root = stdfs::temp_directory_path() / ("kaloscope-journal-" + std::to_string(::getpid()));
  for (const char* kind : {"link", "pipe", "folder"}) {
    stdfs::remove_all(root);
    stdfs::create_directories(root / "board");
    std::ofstream(root / "outside.txt") << "not the board's";
    const stdfs::path journal = root / "board" / RunTransaction::kJournal;
    if (std::string(kind) == "link") stdfs::create_symlink(root / "outside.txt", journal);
    if (std::string(kind) == "pipe") {
      ASSERT_EQ(::mkfifo(journal.c_str(), 0666), 0);
    }
    if (std::string(kind) == "folder") stdfs::create_directory(journal);
    HostFileSystem disk((root / "board").string(), nullptr);
    try {
      RunTransaction::Recover(disk, Board());
      ADD_FAILURE() << kind << ": not refused";
    } catch (const RunError& e) {
      EXPECT_EQ(e.Path(), RunTransaction::kJournal);
      EXPECT_NE(e.Reason().find("not a plain file"), std::string::npos) << e.what();
    }
    RunTransaction run(disk, "T00001");
    EXPECT_THROW(run.Begin(Board()), RunError) << kind;
    std::ifstream in(root / "outside.txt");
    std::string outside;
    std::getline(in, outside);
    EXPECT_EQ(outside, "not the board's") << kind;
  }
  stdfs::remove_all(root);
}
#endif

}  // namespace
}  // namespace kalo
