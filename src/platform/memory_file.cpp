#include "platform/memory_file.h"

#include <algorithm>
#include <cstring>

namespace kalo {

namespace {

class MemoryReadStream : public ReadStream {
 public:
  explicit MemoryReadStream(MemoryFile data) : data_(std::move(data)) {}
  size_t Read(char* buffer, size_t n) override {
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
  explicit MemoryWriteStream(MemoryFile data) : data_(std::move(data)) {}
  void Write(std::string_view bytes) override { data_->append(bytes); }
  void Close() override {}

 private:
  MemoryFile data_;
};

class MemoryRandomFile : public RandomFile {
 public:
  explicit MemoryRandomFile(MemoryFile data) : data_(std::move(data)) {}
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
  MemoryFile data_;
};

}  // namespace

std::unique_ptr<ReadStream> ReadMemoryFile(MemoryFile file) {
  return std::make_unique<MemoryReadStream>(std::move(file));
}

std::unique_ptr<WriteStream> WriteMemoryFile(MemoryFile file) {
  return std::make_unique<MemoryWriteStream>(std::move(file));
}

std::unique_ptr<RandomFile> OpenMemoryFile(MemoryFile file) {
  return std::make_unique<MemoryRandomFile>(std::move(file));
}

}  // namespace kalo
