// A FileSystem held in memory, for tests and fuzzing. Names are compared
// without regard to case, as DOS does; "/" and "\" both separate parts.
//
// It also knows which bytes have reached the disk: a file's bytes as its
// last Sync left them (or as SetFile gave them), so that a test can see
// the files as a power cut would leave them.
#pragma once

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kalo {

class MemoryFileSystem : public FileSystem {
 public:
  // Folders that exist besides the current one ("" is always there), in
  // the form Key() gives them, without the trailing "\". No file can be
  // made in a folder that is not `writable`.
  void AddFolder(const std::string& dosPath, bool writable = true);
  void SetFile(const std::string& dosPath, std::string bytes);
  // The file's bytes, or nullptr when there is no such file.
  const std::string* Find(const std::string& dosPath) const;
  const std::map<std::string, std::shared_ptr<std::string>>& Files() const { return files_; }

  // The key under which a path is held: upper case, "\" separators, no
  // leading ".\".
  static std::string Key(const std::string& dosPath);
  // A file the program may read but not write or replace.
  void SetReadOnly(const std::string& dosPath, bool readOnly = true);
  // True while a lock on the path is held.
  bool Locked(const std::string& dosPath) const { return locks_.count(Key(dosPath)) > 0; }

  // The files, folders and read-only marks as they are now (a process
  // killed here leaves them so).
  MemoryFileSystem Copy() const { return CopyOf(false); }
  // The same after a power cut: every name is kept, but each file holds
  // only what had reached the disk (a file never synced is empty).
  MemoryFileSystem AfterPowerCut() const { return CopyOf(true); }
  // Used by the streams: the file's bytes have reached the disk.
  void MarkSynced(const std::shared_ptr<std::string>& data) { synced_[data] = *data; }

  bool Exists(const std::string& path) override;
  std::unique_ptr<ReadStream> OpenRead(const std::string& path) override;
  std::unique_ptr<WriteStream> OpenWrite(const std::string& path, WriteMode mode) override;
  std::unique_ptr<RandomFile> OpenRandom(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Replace(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  std::optional<uint64_t> FileSize(const std::string& path) override;
  bool Writable(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  bool FolderWritable(const std::string& path) override;
  // The path as given: the memory has no host to place it.
  std::string HostPath(const std::string& path) override { return path; }
  std::unique_ptr<FileLock> TryLock(const std::string& path) override;
  void SyncToDisk(const std::vector<std::string>& files, const std::vector<std::string>& folders) override;
  EntryKind Kind(const std::string& path) override;
  std::string Identity(const std::string& path) override { return Key(path); }
  std::optional<std::vector<std::string>> FolderNames(const std::string& folder) override;

 private:
  std::shared_ptr<std::string> Create(const std::string& path);
  MemoryFileSystem CopyOf(bool afterPowerCut) const;
  std::map<std::string, std::shared_ptr<std::string>> files_;
  // The folders ("" for the current one is not among them), each with
  // whether files may be made in it.
  std::map<std::string, bool> folders_;
  // The folder of a path, as folders_ holds it.
  static std::string FolderKey(const std::string& path);
  std::set<std::string> readOnly_;
  std::set<std::string> locks_;
  // What has reached the disk of each file's bytes, by the bytes (which a
  // rename hands on); a file never synced has no entry.
  std::map<std::shared_ptr<std::string>, std::string> synced_;
};

}  // namespace kalo
