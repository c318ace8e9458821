/*
 * Turns record numbers into byte offsets on a random-access file, and rewrites the first records
 * of a file through a replacement file. RecordFile works in place: reads beyond the end are filled
 * with zero bytes, and writes are padded or cut to the record size. OverwriteRecordsWhole first
 * saves what lies beyond the new records, then sends the new records and that rest through a
 * WholeFileWriter. The record size must not be zero, since it is a divisor throughout.
 */
#include "platform/record_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/text_file.h"

namespace kalo {

RecordFile::RecordFile(FileSystem& fs, const std::string& path, size_t recordSize)
    : file_(fs.OpenRandom(path)), size_(recordSize) {}

// A destructor must not throw, so a failed close is swallowed here; call Close first to learn of
// it.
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
  // Zeroed first, so whatever ReadAt does not fill stays zero.
  std::memset(out, 0, size_);
  if (n < 1) return;
  file_->ReadAt((n - 1) * size_, out, size_);
}

namespace {

// Records in one piece: as many whole records as kRecordPieceBytes holds,
// and at least one.
size_t RecordsPerPiece(size_t recordSize) { return std::max<size_t>(1, kRecordPieceBytes / recordSize); }

}  // namespace

void RecordFile::ReadPieces(uint64_t first, uint64_t count,
                            const std::function<void(const char* bytes, size_t n)>& take) {
  // With 100-byte records a piece is 655 records (65,500 bytes).
  const size_t perPiece = RecordsPerPiece(size_);
  std::vector<char> piece(static_cast<size_t>(std::min<uint64_t>(count, perPiece)) * size_);
  for (uint64_t done = 0; done < count;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count - done, perPiece));
    const size_t bytes = n * size_;
    size_t got = 0;
    if (first >= 1) got = file_->ReadAt((first - 1 + done) * size_, piece.data(), bytes);
    // The buffer is reused, so a short read would otherwise hand on bytes of the previous piece.
    std::memset(piece.data() + got, 0, bytes - got);
    take(piece.data(), n);
    done += n;
  }
}

std::string RecordFile::Tail() {
  const uint64_t size = file_->Size();
  // A 450-byte file of 100-byte records has a tail of 50 bytes, from offset 400.
  std::string tail(static_cast<size_t>(size % size_), '\0');
  if (!tail.empty()) tail.resize(file_->ReadAt(size - tail.size(), tail.data(), tail.size()));
  return tail;
}

void RecordFile::Write(uint64_t n, std::string_view record) {
  std::string bytes(record.substr(0, size_));
  bytes.resize(size_, '\0');
  file_->WriteAt((n - 1) * size_, bytes);
}

void RecordFile::Truncate(uint64_t records) { file_->Truncate(records * size_); }

void RecordFile::Close() {
  if (file_) {
    // Moved out before closing, so that a close that throws is not tried again by the destructor.
    auto f = std::move(file_);
    f->Close();
  }
}

uint64_t OverwriteRecordsWhole(FileSystem& fs, const std::string& path, uint64_t count,
                               size_t recordSize, const RecordEncoder& encode) {
  const uint64_t length = count * recordSize;
  // What the file holds beyond the new records stays after them.
  std::string rest;
  {
    auto file = fs.OpenRandom(path);
    uint64_t size = file->Size();
    if (size > length) {
      // Three 100-byte records over a 450-byte file keep its last 150 bytes, and the result counts
      // 4 whole records.
      rest.resize(static_cast<size_t>(size - length));
      rest.resize(file->ReadAt(length, rest.data(), rest.size()));
    }
    file->Close();
  }
  WholeFileWriter out(fs, path);
  const size_t perPiece = RecordsPerPiece(recordSize);
  std::vector<char> piece(static_cast<size_t>(std::min<uint64_t>(count, perPiece)) * recordSize);
  for (uint64_t done = 0; done < count;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count - done, perPiece));
    encode(done, n, piece.data());
    out.Write(std::string_view(piece.data(), n * recordSize));
    done += n;
  }
  out.Write(rest);
  out.Commit();
  return (length + rest.size()) / recordSize;
}

uint64_t OverwriteRecordsWhole(FileSystem& fs, const std::string& path, std::string_view records,
                               size_t recordSize) {
  return OverwriteRecordsWhole(fs, path, records.size() / recordSize, recordSize,
                               [records, recordSize](uint64_t n, size_t count, char* out) {
                                 // Here n counts from 0, unlike in RecordFile.
                                 std::memcpy(out, records.data() + n * recordSize, count * recordSize);
                               });
}

}  // namespace kalo
