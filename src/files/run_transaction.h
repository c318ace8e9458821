// A run's changes to the board's files, made visible together or not at
// all: one commit point per run.
//
// The run sees the files through the transaction, a FileSystem over the
// disk. A file the run writes whole goes to a new file beside it (named for
// the run, such as DISPLAY\KS1A2B3C.004), which is read back when the run
// reads the file; a file the run deletes only looks deleted. The operator
// lists, which only grow, are appended to in place after their lengths are
// noted. Nothing else on the disk changes until Commit.
//
// The journal KALOSCOP.JNL (its lines in journal.h) records, as the run
// goes, every new file and every noted length. Commit adds what is to
// happen to each file (put a new file in place, delete a file, hand the
// callers log over to the new month) and, last, the line COMMIT: that line
// is the commit point. Then the steps are carried out and the journal is
// deleted.
//
// What a power cut needs is written to the disk itself in this order: a
// list's noted length before the list grows; every new file's bytes (one
// flush each, as it is closed) and the names of the new files before the
// COMMIT line; the COMMIT line before the first step; the names the steps
// changed before the journal is deleted.
//
// A run that stops before its commit point is undone: in the same run when
// it can (an error, a signal), else by the next run (a kill, a lost power),
// which cuts the lists back and deletes the new files. A run that stops
// after it is finished by the next run, which carries out the journal's
// steps again: each step can be repeated. The next run keeps the journal
// until it is done with it, and acts only on the board's own files
// (board_files.h): a journal that fails its check or names any other file
// is refused, and nothing is changed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/board_files.h"
#include "files/journal.h"
#include "platform/file_system.h"

namespace kalo {

class RunTransaction : public FileSystem {
 public:
  // The journal, in the current folder.
  static constexpr const char* kJournal = "KALOSCOP.JNL";

  // What an earlier run left for this one.
  enum class Leftover {
    None,       // it ended (or never began)
    Undone,     // it stopped before its commit point: its changes are undone
    Completed,  // it stopped after its commit point: its steps are carried out
  };
  // Finishes or undoes what the journal of an earlier run tells, then
  // removes the temporary files of runs that left no journal. Throws
  // RunError, changing nothing, when the journal is refused (it fails its
  // check, names a file that is not one of the board's, or is not a plain
  // file); and, keeping the journal for the next run to try again, when a
  // step cannot be carried out.
  static Leftover Recover(FileSystem& disk, const BoardFiles& board);

  // Whether a journal waits, told without changing anything.
  struct Waiting {
    enum class State {
      None,         // no journal
      Uncommitted,  // the next run undoes it
      Committed,    // the next run finishes it
      Refused,      // the next run stops: `reason` says why
    } state = State::None;
    std::string reason;
  };
  static Waiting Inspect(FileSystem& disk, const BoardFiles& board);

  // `runId` names the run's new files: up to 6 characters of 0-9 and A-Z.
  RunTransaction(FileSystem& disk, std::string runId);
  // A transaction begun and neither committed nor rolled back is rolled
  // back; one never begun touches nothing.
  ~RunTransaction() override;
  RunTransaction(const RunTransaction&) = delete;
  RunTransaction& operator=(const RunTransaction&) = delete;

  // Starts the journal (after Recover has dealt with an earlier one) of a
  // run on the board of `board`. Throws RunError when it cannot be written.
  void Begin(const BoardFiles& board);

  // The month end of the callers log `log`, which keeps its identity (a
  // board that holds it open goes on writing to the same file): at the
  // commit the finished month is already in `archive`, and the log is
  // rewritten to hold the new month, `newLog` (a file this run wrote),
  // followed by whatever the log holds beyond `readUpTo` (what the board
  // added while the run read it).
  void HandOverCallersLog(const std::string& log, const std::string& newLog, uint64_t readUpTo,
                          const std::string& archive);

  // The commit point, then the steps. Throws RunError when the commit
  // cannot be written (the run is then rolled back) or when a step cannot
  // be carried out (the next run tries again).
  void Commit();
  // Undoes the run's changes; never throws.
  void Rollback();

  bool Exists(const std::string& path) override;
  std::unique_ptr<ReadStream> OpenRead(const std::string& path) override;
  std::unique_ptr<WriteStream> OpenWrite(const std::string& path, WriteMode mode) override;
  std::unique_ptr<RandomFile> OpenRandom(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Replace(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  std::optional<uint64_t> FileSize(const std::string& path) override;
  bool Writable(const std::string& path) override;
  bool FolderExists(const std::string& path) override { return disk_.FolderExists(path); }
  bool IsFolder(const std::string& path) override { return disk_.IsFolder(path); }
  bool FolderWritable(const std::string& path) override { return disk_.FolderWritable(path); }
  std::string HostPath(const std::string& path) override { return disk_.HostPath(path); }
  std::unique_ptr<FileLock> TryLock(const std::string& path) override { return disk_.TryLock(path); }
  // The run's new files reach the disk at the commit, with their names.
  void SyncToDisk(const std::vector<std::string>&, const std::vector<std::string>&) override {}
  EntryKind Kind(const std::string& path) override;
  std::optional<std::vector<std::string>> FolderNames(const std::string& folder) override {
    return disk_.FolderNames(folder);
  }
  std::string Identity(const std::string& path) override { return disk_.Identity(path); }

  // Used by the streams of the lists: the journal's noted lengths reach
  // the disk before the first bytes of a list do.
  void SyncJournal();

 private:
  // A file the run wrote or deleted: `present` with its bytes in `temp`
  // (a new file on the disk), or deleted.
  struct Staged {
    std::string path;  // as the run named it
    bool present = false;
    std::string temp;
  };
  Staged* Find(const std::string& path);
  Staged& Stage(const std::string& path);
  // A new file beside `path` for this run, noted in the journal first.
  std::string NewTemp(const std::string& path);
  // Notes the length of a file about to be appended to (once per file).
  void NoteLength(const std::string& path);
  // A file the run is about to replace or delete must be one it may write.
  void CheckWritable(const std::string& path);
  // Stops the run when a signal asked it to.
  void CheckStop() const;
  void Journal(const std::string& line);

  FileSystem& disk_;
  std::string runId_;
  int tempCount_ = 0;
  enum class State { NotBegun, Open, Committed, RolledBack } state_ = State::NotBegun;
  std::unique_ptr<WriteStream> journal_;
  JournalLines lines_;
  uint64_t journalBytes_ = 0;
  BoardFiles board_{Settings()};
  bool journalDirty_ = false;         // lines not yet synced
  bool journalNameSynced_ = false;    // the journal's name is on the disk
  std::map<std::string, Staged> staged_;  // by DosPathKey
  std::vector<std::string> temps_;
  std::map<std::string, NotedLength> lengths_;  // by DosPathKey
  std::optional<HandOverStep> handOver_;     // the callers log's month end
};

}  // namespace kalo
