/*
 * Keeps a whole file system in maps under the keys that Key makes from DOS paths. A file is a
 * shared string: files_ ties a name to it, open handles work on the same string, and a rename
 * moves it to another key. synced_ holds, by string and not by name, the bytes that would outlast
 * a power cut, and CopyOf builds a new file system from either the current or the synced bytes.
 * Folders exist only once added, and creating a file checks for its folder first.
 */
#include "testing/memory_file_system.h"

#include "platform/memory_file.h"

namespace kalo {

namespace {

// A folder's key without the separators that may end it.
std::string WithoutTrailingSeparators(std::string key) {
  while (!key.empty() && key.back() == '\\') key.pop_back();
  // A key made only of separators ends up empty, which the folder checks take as a folder that is
  // there.
  return key;
}

}  // namespace

std::string MemoryFileSystem::Key(const std::string& dosPath) { return DosPathKey(dosPath); }

// The mark belongs to the name: it can be set before the file exists, and Rename, Replace and
// Remove leave it in place.
void MemoryFileSystem::SetReadOnly(const std::string& dosPath, bool readOnly) {
  if (readOnly) {
    readOnly_.insert(Key(dosPath));
  } else {
    readOnly_.erase(Key(dosPath));
  }
}

void MemoryFileSystem::AddFolder(const std::string& dosPath, bool writable) {
  const std::string k = WithoutTrailingSeparators(Key(dosPath));
  // Adding a folder again only changes whether it is writable. Parent folders are not added along
  // with it.
  folders_[k] = writable;
}

std::string MemoryFileSystem::FolderKey(const std::string& path) {
  return WithoutTrailingSeparators(DosDirectory(Key(path)));
}

void MemoryFileSystem::SetFile(const std::string& dosPath, std::string bytes) {
  auto data = std::make_shared<std::string>(std::move(bytes));
  // A file set this way counts as already on the disk, so it survives a power cut in full.
  synced_[data] = *data;
  files_[Key(dosPath)] = data;
}

// Points at the live bytes, not a copy: later writes show through it, and the map lets go of them
// when the name is removed, replaced or set again.
const std::string* MemoryFileSystem::Find(const std::string& dosPath) const {
  auto it = files_.find(Key(dosPath));
  return it == files_.end() ? nullptr : it->second.get();
}

std::shared_ptr<std::string> MemoryFileSystem::Create(const std::string& path) {
  std::string k = Key(path);
  const std::string dir = FolderKey(path);
  if (!dir.empty() && !folders_.count(dir)) {
    throw RunError(path, "cannot be created (No such file or directory)");
  }
  // Only a new name needs a writable folder; an existing file can be opened in a folder that is
  // not writable.
  if (!files_.count(k) && !FolderWritable(path)) throw RunError(path, "cannot be created (Permission denied)");
  auto& slot = files_[k];
  // A new key starts with a null pointer and gets an empty string here; an existing file's bytes
  // are returned untouched.
  if (!slot) slot = std::make_shared<std::string>();
  return slot;
}

bool MemoryFileSystem::Exists(const std::string& path) { return files_.count(Key(path)) > 0; }

std::unique_ptr<ReadStream> MemoryFileSystem::OpenRead(const std::string& path) {
  auto it = files_.find(Key(path));
  if (it == files_.end()) {
    throw RunError(path, "cannot be opened for reading (No such file or directory)");
  }
  return ReadMemoryFile(it->second);
}

std::unique_ptr<WriteStream> MemoryFileSystem::OpenWrite(const std::string& path, WriteMode mode) {
  // Checked before Create, so a refused open does not leave an empty file behind.
  if (readOnly_.count(Key(path))) throw RunError(path, "cannot be created (Permission denied)");
  auto data = Create(path);
  // Empties the shared string but not its synced copy: until the next sync, a power cut brings the
  // old bytes back.
  if (mode == WriteMode::Truncate) data->clear();
  // The callback holds `this`, so the file system must stay in place while the handle is in use.
  return WriteMemoryFile(data, [this](const MemoryFile& f) { MarkSynced(f); });
}

std::unique_ptr<RandomFile> MemoryFileSystem::OpenRandom(const std::string& path) {
  if (readOnly_.count(Key(path))) throw RunError(path, "cannot be opened (Permission denied)");
  return OpenMemoryFile(Create(path), [this](const MemoryFile& f) { MarkSynced(f); });
}

bool MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  auto it = files_.find(Key(from));
  // A taken target is refused, and so is renaming a file to its own name.
  if (it == files_.end() || files_.count(Key(to))) return false;
  // Taken before the erase, which ends the iterator's life. Moving the same string keeps its
  // synced bytes with it.
  auto data = it->second;
  files_.erase(it);
  files_[Key(to)] = data;
  return true;
}

bool MemoryFileSystem::Replace(const std::string& from, const std::string& to) {
  auto it = files_.find(Key(from));
  // An existing target is no obstacle here, unlike in Rename; only its read-only mark is.
  if (it == files_.end() || readOnly_.count(Key(to))) return false;
  auto data = it->second;
  files_.erase(it);
  files_[Key(to)] = data;
  return true;
}

bool MemoryFileSystem::Remove(const std::string& path) { return files_.erase(Key(path)) > 0; }

std::optional<uint64_t> MemoryFileSystem::FileSize(const std::string& path) {
  auto it = files_.find(Key(path));
  if (it == files_.end()) return std::nullopt;
  return it->second->size();
}

// Looks at the mark alone, so a missing file counts as writable.
bool MemoryFileSystem::Writable(const std::string& path) { return readOnly_.count(Key(path)) == 0; }

bool MemoryFileSystem::FolderExists(const std::string& path) {
  // Asks about the folder holding the path, where IsFolder asks about the path itself: for A\B
  // this looks up A, and IsFolder looks up A\B.
  const std::string dir = FolderKey(path);
  return dir.empty() || folders_.count(dir) > 0;
}

bool MemoryFileSystem::IsFolder(const std::string& path) {
  const std::string k = WithoutTrailingSeparators(Key(path));
  return k.empty() || folders_.count(k) > 0;
}

bool MemoryFileSystem::FolderWritable(const std::string& path) {
  const std::string dir = FolderKey(path);
  if (dir.empty()) return true;
  auto it = folders_.find(dir);
  return it != folders_.end() && it->second;
}

std::optional<std::vector<std::string>> MemoryFileSystem::FolderNames(const std::string& folder) {
  const std::string dir = WithoutTrailingSeparators(Key(folder));
  // An unknown folder gives nothing, while a known one without files gives an empty list.
  if (!dir.empty() && !folders_.count(dir)) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& [key, bytes] : files_) {
    // The whole directory part must match, so files in subfolders are left out.
    if (DosDirectory(key) == (dir.empty() ? "" : dir + "\\")) names.push_back(DosFileName(key));
  }
  return names;
}

namespace {

class MemoryFileLock : public FileLock {
 public:
  MemoryFileLock(std::set<std::string>& locks, std::string key) : locks_(locks), key_(std::move(key)) {}
  // Destroying the lock releases it, so it must go before the file system whose set it refers to.
  ~MemoryFileLock() override { locks_.erase(key_); }

 private:
  std::set<std::string>& locks_;
  std::string key_;
};

}  // namespace

std::unique_ptr<FileLock> MemoryFileSystem::TryLock(const std::string& path) {
  // Creates the lock file when missing, and throws when its folder is. The file stays after the
  // lock is released.
  Create(path);
  const std::string k = Key(path);
  // The insert fails when the key is already there, meaning that the lock is held.
  if (!locks_.insert(k).second) return nullptr;
  return std::make_unique<MemoryFileLock>(locks_, k);
}

// Folders are ignored, since CopyOf keeps the current names even after a power cut. A missing file
// throws, with those listed before it already synced.
void MemoryFileSystem::SyncToDisk(const std::vector<std::string>& files, const std::vector<std::string>&) {
  for (const std::string& path : files) {
    auto it = files_.find(Key(path));
    if (it == files_.end()) throw RunError(path, "cannot be opened to write it to the disk (No such file or directory)");
    MarkSynced(it->second);
  }
}

EntryKind MemoryFileSystem::Kind(const std::string& path) {
  const std::string k = Key(path);
  // A file is looked for first, so it wins over a folder with the same key.
  if (files_.count(k)) return EntryKind::File;
  return folders_.count(WithoutTrailingSeparators(k)) ? EntryKind::Folder : EntryKind::Missing;
}

MemoryFileSystem MemoryFileSystem::CopyOf(bool afterPowerCut) const {
  MemoryFileSystem copy;
  copy.folders_ = folders_;
  copy.readOnly_ = readOnly_;
  for (const auto& [key, data] : files_) {
    std::string bytes = *data;
    if (afterPowerCut) {
      auto synced = synced_.find(data);
      // With AB synced and C appended since, a plain copy holds ABC and one after a power cut AB.
      // A file never synced keeps its name but is empty.
      bytes = synced == synced_.end() ? std::string() : synced->second;
    }
    // SetFile makes a string of the copy's own, so later writes on either side do not reach the
    // other. Locks are not carried over.
    copy.SetFile(key, std::move(bytes));
  }
  return copy;
}

}  // namespace kalo
