#include "testing/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "text/basic_text.h"

namespace kalo {
namespace {

class MemoryReadStream : public ReadStream {
 public:
  explicit MemoryReadStream(std::shared_ptr<std::string> data) : data_(std::move(data)) {}
  size_t Read(char* buffer, size_t n) override {
    if (pos_ >= data_->size()) return 0;
    size_t k = std::min(n, data_->size() - pos_);
    std::memcpy(buffer, data_->data() + pos_, k);
    pos_ += k;
    return k;
  }
  void Seek(uint64_t offset) override { pos_ = static_cast<size_t>(offset); }

 private:
  std::shared_ptr<std::string> data_;
  size_t pos_ = 0;
};

class MemoryWriteStream : public WriteStream {
 public:
  explicit MemoryWriteStream(std::shared_ptr<std::string> data) : data_(std::move(data)) {}
  void Write(std::string_view bytes) override { data_->append(bytes); }
  void Close() override {}

 private:
  std::shared_ptr<std::string> data_;
};

class MemoryRandomFile : public RandomFile {
 public:
  explicit MemoryRandomFile(std::shared_ptr<std::string> data) : data_(std::move(data)) {}
  uint64_t Size() override { return data_->size(); }
  size_t ReadAt(uint64_t offset, char* buffer, size_t n) override {
    if (offset >= data_->size()) return 0;
    size_t k = std::min<uint64_t>(n, data_->size() - offset);
    std::memcpy(buffer, data_->data() + offset, k);
    return k;
  }
  void WriteAt(uint64_t offset, std::string_view bytes) override {
    if (data_->size() < offset + bytes.size()) data_->resize(offset + bytes.size(), '\0');
    std::memcpy(data_->data() + offset, bytes.data(), bytes.size());
  }
  void Truncate(uint64_t size) override { data_->resize(size, '\0'); }
  void Close() override {}

 private:
  std::shared_ptr<std::string> data_;
};

}  // namespace

std::string MemoryFileSystem::Key(const std::string& dosPath) { return DosPathKey(dosPath); }

void MemoryFileSystem::SetReadOnly(const std::string& dosPath, bool readOnly) {
  if (readOnly) {
    readOnly_.insert(Key(dosPath));
  } else {
    readOnly_.erase(Key(dosPath));
  }
}

void MemoryFileSystem::AddFolder(const std::string& dosPath, bool writable) {
  std::string k = Key(dosPath);
  while (!k.empty() && k.back() == '\\') k.pop_back();
  folders_[k] = writable;
}

std::string MemoryFileSystem::FolderKey(const std::string& path) {
  std::string dir = DosDirectory(Key(path));
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  return dir;
}

void MemoryFileSystem::SetFile(const std::string& dosPath, std::string bytes) {
  files_[Key(dosPath)] = std::make_shared<std::string>(std::move(bytes));
}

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
  if (!files_.count(k) && !FolderWritable(path)) throw RunError(path, "cannot be created (Permission denied)");
  auto& slot = files_[k];
  if (!slot) slot = std::make_shared<std::string>();
  return slot;
}

bool MemoryFileSystem::Exists(const std::string& path) { return files_.count(Key(path)) > 0; }

std::unique_ptr<ReadStream> MemoryFileSystem::OpenRead(const std::string& path) {
  auto it = files_.find(Key(path));
  if (it == files_.end()) {
    throw RunError(path, "cannot be opened for reading (No such file or directory)");
  }
  return std::make_unique<MemoryReadStream>(it->second);
}

std::unique_ptr<WriteStream> MemoryFileSystem::OpenWrite(const std::string& path, WriteMode mode) {
  if (readOnly_.count(Key(path))) throw RunError(path, "cannot be created (Permission denied)");
  auto data = Create(path);
  if (mode == WriteMode::Truncate) data->clear();
  return std::make_unique<MemoryWriteStream>(data);
}

std::unique_ptr<RandomFile> MemoryFileSystem::OpenRandom(const std::string& path) {
  if (readOnly_.count(Key(path))) throw RunError(path, "cannot be opened (Permission denied)");
  return std::make_unique<MemoryRandomFile>(Create(path));
}

bool MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  auto it = files_.find(Key(from));
  if (it == files_.end() || files_.count(Key(to))) return false;
  auto data = it->second;
  files_.erase(it);
  files_[Key(to)] = data;
  return true;
}

bool MemoryFileSystem::Replace(const std::string& from, const std::string& to) {
  auto it = files_.find(Key(from));
  if (it == files_.end()) return false;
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

bool MemoryFileSystem::Writable(const std::string& path) { return readOnly_.count(Key(path)) == 0; }

bool MemoryFileSystem::FolderExists(const std::string& path) {
  const std::string dir = FolderKey(path);
  return dir.empty() || folders_.count(dir) > 0;
}

bool MemoryFileSystem::IsFolder(const std::string& path) {
  std::string k = Key(path);
  while (!k.empty() && k.back() == '\\') k.pop_back();
  return k.empty() || folders_.count(k) > 0;
}

bool MemoryFileSystem::FolderWritable(const std::string& path) {
  const std::string dir = FolderKey(path);
  if (dir.empty()) return true;
  auto it = folders_.find(dir);
  return it != folders_.end() && it->second;
}

namespace {

class MemoryFileLock : public FileLock {
 public:
  MemoryFileLock(std::set<std::string>& locks, std::string key) : locks_(locks), key_(std::move(key)) {}
  ~MemoryFileLock() override { locks_.erase(key_); }

 private:
  std::set<std::string>& locks_;
  std::string key_;
};

}  // namespace

std::unique_ptr<FileLock> MemoryFileSystem::TryLock(const std::string& path) {
  Create(path);
  const std::string k = Key(path);
  if (!locks_.insert(k).second) return nullptr;
  return std::make_unique<MemoryFileLock>(locks_, k);
}

}  // namespace kalo
