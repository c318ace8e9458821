// A FileSystem over the disk that leaves the disk as it is: what is worked
// out on it (a month counted again, the pages of the board's site) can use
// every phase that reads and writes the board's files without changing one.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/file_system.h"
#include "platform/memory_file.h"

namespace kalo {

class ScratchFileSystem : public FileSystem {
 public:
  // Which files of the disk the scratch may see: true for a DOS path that
  // is read from the disk until the scratch writes it. Any other file looks
  // missing, as if the board had none.
  using Visible = std::function<bool(const std::string& path)>;

  ScratchFileSystem(FileSystem& disk, Visible visible);

  // The bytes the scratch holds for a file it wrote; nullptr for a file it
  // has not written (or has deleted).
  const std::string* Written(const std::string& path) const;

  bool Exists(const std::string& path) override;
  std::unique_ptr<ReadStream> OpenRead(const std::string& path) override;
  std::unique_ptr<WriteStream> OpenWrite(const std::string& path, WriteMode mode) override;
  std::unique_ptr<RandomFile> OpenRandom(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Replace(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  std::optional<uint64_t> FileSize(const std::string& path) override;
  bool Writable(const std::string&) override { return true; }
  bool FolderExists(const std::string& path) override { return disk_.FolderExists(path); }
  bool IsFolder(const std::string& path) override { return disk_.IsFolder(path); }
  // The scratch's files are made in memory, in any folder the disk has.
  bool FolderWritable(const std::string& path) override { return disk_.FolderExists(path); }
  std::string HostPath(const std::string& path) override { return disk_.HostPath(path); }
  // Nothing else writes the scratch's files: the lock is always had.
  std::unique_ptr<FileLock> TryLock(const std::string& path) override;
  // What the scratch holds never reaches the disk.
  void SyncToDisk(const std::vector<std::string>&, const std::vector<std::string>&) override {}
  EntryKind Kind(const std::string& path) override { return Exists(path) ? EntryKind::File : EntryKind::Missing; }
  std::string Identity(const std::string& path) override { return DosPathKey(path); }

 private:
  bool OnDisk(const std::string& path) { return visible_(path) && disk_.Exists(path); }
  // The file in memory, its bytes first copied from the disk when the
  // scratch has not held it yet; nullptr for a missing file.
  MemoryFile Held(const std::string& path);
  MemoryFile Create(const std::string& path);

  FileSystem& disk_;
  Visible visible_;
  // By DosPathKey: the bytes of a file the scratch wrote, or nullptr for a
  // file it deleted.
  std::map<std::string, MemoryFile> files_;
};

}  // namespace kalo
