/*
 * Serves the file system's stream and random-access interfaces from bytes held in memory. Each
 * object works directly on the buffer its MemoryFile points to, so a write is in place as soon as
 * the call returns. Syncing therefore moves no data and only passes the MemoryFile to the
 * callback, if one was given.
 */
#include "platform/memory_file.h"

#include <algorithm>
#include <cstring>

namespace kalo {

namespace {

class MemoryReadStream : public ReadStream {
 public:
  explicit MemoryReadStream(MemoryFile data) : data_(std::move(data)) {}
  size_t Read(char* buffer, size_t n) override {
    // Seek may put pos_ past the end; returning 0 here, which LineReader takes as the end of the
    // file, also keeps the subtraction below from wrapping.
    if (pos_ >= data_->size()) return 0;
    size_t k = std::min(n, data_->size() - pos_);
    std::memcpy(buffer, data_->data() + pos_, k);
    pos_ += k;
    return k;
  }
  void Seek(uint64_t offset) override { pos_ = static_cast<size_t>(offset); }

 private:
  MemoryFile data_;
  size_t pos_ = 0;
};

class MemoryWriteStream : public WriteStream {
 public:
  MemoryWriteStream(MemoryFile data, MemoryFileSynced synced) : data_(std::move(data)), synced_(std::move(synced)) {}
  void Write(std::string_view bytes) override { data_->append(bytes); }
  void Sync() override {
    if (synced_) synced_(data_);
  }
  // Does not run synced_: only Sync reports to the callback.
  void Close() override {}

 private:
  MemoryFile data_;
  MemoryFileSynced synced_;
};

class MemoryRandomFile : public RandomFile {
 public:
  MemoryRandomFile(MemoryFile data, MemoryFileSynced synced) : data_(std::move(data)), synced_(std::move(synced)) {}
  uint64_t Size() override { return data_->size(); }
  size_t ReadAt(uint64_t offset, char* buffer, size_t n) override {
    if (offset >= data_->size()) return 0;
    size_t k = std::min<uint64_t>(n, data_->size() - offset);
    std::memcpy(buffer, data_->data() + offset, k);
    return k;
  }
  void WriteAt(uint64_t offset, std::string_view bytes) override {
    // Grows the file but never shortens it, and fills any gap with NULs: 3 bytes written at offset
    // 10 of a 4-byte file make it 13 long, with bytes 4 to 9 zero.
    if (data_->size() < offset + bytes.size()) data_->resize(offset + bytes.size(), '\0');
    std::memcpy(data_->data() + offset, bytes.data(), bytes.size());
  }
  // Also lengthens: a size beyond the present end adds NULs.
  void Truncate(uint64_t size) override { data_->resize(size, '\0'); }
  void Sync() override {
    if (synced_) synced_(data_);
  }
  void Close() override {}

 private:
  MemoryFile data_;
  MemoryFileSynced synced_;
};

}  // namespace

std::unique_ptr<ReadStream> ReadMemoryFile(MemoryFile file) {
  return std::make_unique<MemoryReadStream>(std::move(file));
}

std::unique_ptr<WriteStream> WriteMemoryFile(MemoryFile file, MemoryFileSynced synced) {
  return std::make_unique<MemoryWriteStream>(std::move(file), std::move(synced));
}

std::unique_ptr<RandomFile> OpenMemoryFile(MemoryFile file, MemoryFileSynced synced) {
  return std::make_unique<MemoryRandomFile>(std::move(file), std::move(synced));
}

}  // namespace kalo
