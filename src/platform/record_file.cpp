#include "platform/record_file.h"

#include <cstring>

#include "platform/text_file.h"

namespace kalo {

RecordFile::RecordFile(FileSystem& fs, const std::string& path, size_t recordSize)
    : file_(fs.OpenRandom(path)), size_(recordSize) {}

RecordFile::~RecordFile() {
  try {
    Close();
  } catch (...) {
  }
}

uint64_t RecordFile::Count() { return file_->Size() / size_; }

std::string RecordFile::Read(uint64_t n) {
  std::string out(size_, '\0');
  ReadInto(n, out.data());
  return out;
}

void RecordFile::ReadInto(uint64_t n, char* out) {
  std::memset(out, 0, size_);
  if (n < 1) return;
  file_->ReadAt((n - 1) * size_, out, size_);
}

std::string RecordFile::ReadRecords(uint64_t first, uint64_t count) {
  std::string out(static_cast<size_t>(count * size_), '\0');
  if (first >= 1 && !out.empty()) file_->ReadAt((first - 1) * size_, out.data(), out.size());
  return out;
}

void RecordFile::Write(uint64_t n, std::string_view record) {
  std::string bytes(record.substr(0, size_));
  bytes.resize(size_, '\0');
  file_->WriteAt((n - 1) * size_, bytes);
}

void RecordFile::Truncate(uint64_t records) { file_->Truncate(records * size_); }

void RecordFile::Close() {
  if (file_) {
    auto f = std::move(file_);
    f->Close();
  }
}

uint64_t OverwriteRecordsWhole(FileSystem& fs, const std::string& path, std::string records,
                               size_t recordSize) {
  std::string& bytes = records;
  {
    auto file = fs.OpenRandom(path);
    uint64_t size = file->Size();
    if (size > bytes.size()) {
      std::string rest(static_cast<size_t>(size - bytes.size()), '\0');
      rest.resize(file->ReadAt(bytes.size(), rest.data(), rest.size()));
      bytes += rest;
    }
    file->Close();
  }
  ReplaceFileWhole(fs, path, bytes);
  return bytes.size() / recordSize;
}

}  // namespace kalo
