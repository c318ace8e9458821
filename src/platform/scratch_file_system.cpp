/*
 * Lays a map of in-memory files over the disk, and each lookup goes to the map first. A path has
 * three states: no entry means the disk decides, if the path is visible; a null entry means
 * deleted; any other entry is the file's bytes. Changes touch only the map, and Held copies a disk
 * file into it before the file is appended to, opened for random access or moved.
 */
#include "platform/scratch_file_system.h"

namespace kalo {

ScratchFileSystem::ScratchFileSystem(FileSystem& disk, Visible visible)
    : disk_(disk), visible_(std::move(visible)) {}

// A file that Held merely copied from the disk counts too.
const std::string* ScratchFileSystem::Written(const std::string& path) const {
  auto it = files_.find(DosPathKey(path));
  return it == files_.end() || !it->second ? nullptr : it->second.get();
}

MemoryFile ScratchFileSystem::Held(const std::string& path) {
  const std::string key = DosPathKey(path);
  auto it = files_.find(key);
  if (it != files_.end()) return it->second;
  if (!OnDisk(path)) return nullptr;
  auto bytes = std::make_shared<std::string>();
  auto in = disk_.OpenRead(path);
  char piece[1 << 16];
  for (size_t n; (n = in->Read(piece, sizeof piece)) > 0;) bytes->append(piece, n);
  // Entered only once fully read, so a read that throws leaves no partial copy behind.
  return files_[key] = bytes;
}

MemoryFile ScratchFileSystem::Create(const std::string& path) {
  // A fresh string, not a cleared one: streams still sharing the old bytes keep them.
  return files_[DosPathKey(path)] = std::make_shared<std::string>();
}

bool ScratchFileSystem::Exists(const std::string& path) {
  auto it = files_.find(DosPathKey(path));
  if (it != files_.end()) return it->second != nullptr;
  return OnDisk(path);
}

std::unique_ptr<ReadStream> ScratchFileSystem::OpenRead(const std::string& path) {
  auto it = files_.find(DosPathKey(path));
  if (it != files_.end() && it->second) return ReadMemoryFile(it->second);
  // Plain reading streams straight from the disk and makes no entry.
  if (it == files_.end() && OnDisk(path)) return disk_.OpenRead(path);
  throw RunError(path, "cannot be opened for reading (No such file or directory)");
}

std::unique_ptr<WriteStream> ScratchFileSystem::OpenWrite(const std::string& path, WriteMode mode) {
  MemoryFile file = mode == WriteMode::Append ? Held(path) : nullptr;
  if (!file) file = Create(path);
  return WriteMemoryFile(file);
}

std::unique_ptr<RandomFile> ScratchFileSystem::OpenRandom(const std::string& path) {
  MemoryFile file = Held(path);
  return OpenMemoryFile(file ? file : Create(path));
}

bool ScratchFileSystem::Rename(const std::string& from, const std::string& to) {
  if (Exists(to)) return false;
  return Replace(from, to);
}

bool ScratchFileSystem::Replace(const std::string& from, const std::string& to) {
  MemoryFile file = Held(from);
  if (!file) return false;
  // The source is marked deleted before the target is set, so replacing a file with itself keeps
  // it.
  files_[DosPathKey(from)] = nullptr;
  files_[DosPathKey(to)] = file;
  return true;
}

bool ScratchFileSystem::Remove(const std::string& path) {
  if (!Exists(path)) return false;
  // A null entry, as erasing it would let the disk's file show through again.
  files_[DosPathKey(path)] = nullptr;
  return true;
}

std::optional<uint64_t> ScratchFileSystem::FileSize(const std::string& path) {
  auto it = files_.find(DosPathKey(path));
  if (it != files_.end()) return it->second ? std::optional<uint64_t>(it->second->size()) : std::nullopt;
  return OnDisk(path) ? disk_.FileSize(path) : std::nullopt;
}

std::unique_ptr<FileLock> ScratchFileSystem::TryLock(const std::string&) { return std::make_unique<FileLock>(); }

}  // namespace kalo
