// A FileSystem that wraps another one and fails on demand, for tests of
// what a run leaves behind when a file cannot be created, the disk fills
// up or a rename is refused, or when the machine stops (a kill, a power
// cut) at any point. Every operation is numbered and logged, so a test can
// first record a normal run and then fail or stop at each operation in
// turn.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kalo::testing {

enum class FileOp {
  OpenRead,
  OpenWrite,   // a new, emptied or appended file
  OpenRandom,
  Write,       // bytes to a stream
  WriteAt,     // bytes to a random-access file
  Truncate,
  Close,       // of a write stream or a random-access file
  Rename,
  Replace,
  Remove,
  Sync,        // a file's bytes to the disk
  SyncFolder,  // a folder's names to the disk
};

const char* FileOpName(FileOp op);

struct FileOpRecord {
  int number = 0;  // from 1, in the order of the run
  FileOp op = FileOp::OpenRead;
  std::string path;
  std::string target;  // Rename and Replace: the new name
};

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // The operation with this number fails the way that operation fails on
  // a real disk: an open throws, a write stores the first half of its
  // bytes and throws (disk full), a close or truncate throws, a rename,
  // replace or remove is refused.
  void FailOperation(int number) { failAt_ = number; }
  // Every creating open (OpenWrite, OpenRandom) of a file whose name part
  // is `name` (any case) throws.
  void FailCreating(const std::string& name) { failName_ = name; }
  // The disk holds `bytes` more bytes: the write that passes the limit
  // stores what fits and throws, and every later write throws.
  void DiskFullAfter(uint64_t bytes) { bytesLeft_ = bytes; }
  // Every Rename and Replace is refused.
  void RefuseRenames(bool refuse = true) { refuseRenames_ = refuse; }
  // The machine stops before the operation with this number: `stop` is
  // called (to keep the files as a kill or a power cut leaves them, with
  // MemoryFileSystem::Copy or AfterPowerCut), then the operation throws
  // RunError. What the run does after that is not part of the test.
  void StopAt(int number, std::function<void()> stop) {
    stopAt_ = number;
    stop_ = std::move(stop);
  }
  // Called after every operation that ends a version of a file: a close, a
  // rename or replace (with the new name), a remove.
  void OnFileDone(std::function<void(const std::string& path)> hook) { onDone_ = std::move(hook); }

  const std::vector<FileOpRecord>& Log() const { return log_; }
  // The operation that was made to fail, if one was.
  const std::optional<FileOpRecord>& Fired() const { return fired_; }

  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  std::unique_ptr<ReadStream> OpenRead(const std::string& path) override;
  std::unique_ptr<WriteStream> OpenWrite(const std::string& path, WriteMode mode) override;
  std::unique_ptr<RandomFile> OpenRandom(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Replace(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  std::optional<uint64_t> FileSize(const std::string& path) override { return inner_.FileSize(path); }
  bool Writable(const std::string& path) override { return inner_.Writable(path); }
  bool FolderExists(const std::string& path) override { return inner_.FolderExists(path); }
  bool IsFolder(const std::string& path) override { return inner_.IsFolder(path); }
  bool FolderWritable(const std::string& path) override { return inner_.FolderWritable(path); }
  std::string HostPath(const std::string& path) override { return inner_.HostPath(path); }
  std::unique_ptr<FileLock> TryLock(const std::string& path) override { return inner_.TryLock(path); }
  void SyncToDisk(const std::vector<std::string>& files, const std::vector<std::string>& folders) override;
  EntryKind Kind(const std::string& path) override { return inner_.Kind(path); }
  std::string Identity(const std::string& path) override { return inner_.Identity(path); }
  std::optional<std::vector<std::string>> FolderNames(const std::string& folder) override {
    return inner_.FolderNames(folder);
  }

  // Used by the wrapped streams.
  // Logs one operation; true when it is to fail.
  bool Step(FileOp op, const std::string& path, const std::string& target = {});
  // How many of `n` bytes fit on the disk now (all of them when no limit).
  uint64_t Fit(uint64_t n);
  void Done(const std::string& path) {
    if (onDone_) onDone_(path);
  }
  // A refused rename or replace (RefuseRenames): noted as the fault.
  bool Refuse(const std::string& from, const std::string& to) {
    if (!fired_) fired_ = FileOpRecord{static_cast<int>(log_.size()), FileOp::Rename, from, to};
    return false;
  }

 private:
  FileSystem& inner_;
  int failAt_ = 0;
  std::string failName_;
  std::optional<uint64_t> bytesLeft_;
  bool refuseRenames_ = false;
  std::vector<FileOpRecord> log_;
  std::optional<FileOpRecord> fired_;
  std::function<void(const std::string&)> onDone_;
  int stopAt_ = 0;
  std::function<void()> stop_;
};

}  // namespace kalo::testing
