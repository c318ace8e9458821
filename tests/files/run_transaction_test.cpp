// A run's changes through its transaction: invisible on the disk until the
// commit, read back by the run itself, undone when the run stops before
// the commit, finished by the next run when it stops after it.

#include "files/run_transaction.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>

#include "files/board_files.h"
#include "files/journal.h"
#include "model/settings.h"
#include "platform/stop_signals.h"
#include "platform/text_file.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"

namespace kalo {
namespace {

using Files = std::map<std::string, std::string>;

// The board of these tests: its data files, a bulletin in DISPLAY and the
// callers log.
const BoardFiles& Board() {
  static const BoardFiles board = [] {
    Settings settings;
    settings.callersLog = "CALLERS.LOG";
    settings.bulletins[kStatsBull] = {"DISPLAY\\STATS.BBS", "DISPLAY\\STATS.CLR"};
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
    MemoryFileSystem copy;
    for (const auto& [key, bytes] : disk.Files()) copy.SetFile(key, *bytes);
    copy.AddFolder("DISPLAY");
    EXPECT_NE(Snapshot(copy), before);
    EXPECT_EQ(RunTransaction::Recover(copy, Board()), RunTransaction::Leftover::Undone);
    EXPECT_EQ(Snapshot(copy), before);
    run.Rollback();
  }
  EXPECT_EQ(RunTransaction::Recover(disk, Board()), RunTransaction::Leftover::None);
}

// A run stopped after its commit point, at any step: the next run finishes
// it, whatever was done already.
TEST(RunTransaction, TheNextRunFinishesACommittedRunFromAnyStep) {
  MemoryFileSystem reference;
  Fill(reference);
  {
    RunTransaction run(reference, "T00001");
    run.Begin(Board());
    Change(run);
    run.Commit();
  }
  const Files after = Snapshot(reference);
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

}  // namespace
}  // namespace kalo
