// Files of fixed-length records: record n (from 1) at byte (n - 1) * size,
// no header; the count is the length divided by the size in whole records
// (a trailing partial record is ignored); a record read beyond the end
// reads as zero bytes; opening a missing record file creates it empty.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kalo {

class RecordFile {
 public:
  RecordFile(FileSystem& fs, const std::string& path, size_t recordSize);
  ~RecordFile();

  uint64_t Count();
  // Record n (from 1); zero bytes where the file has none.
  std::string Read(uint64_t n);
  // Reads record n into `out`, which must hold recordSize bytes.
  void ReadInto(uint64_t n, char* out);
  // Records first to first + count - 1, read in pieces of at most
  // kRecordPieceBytes: `take(bytes, n)` is handed each piece of n whole
  // records, one after the other (zero bytes where the file has none). A
  // file of thousands of records so needs no buffer of its size.
  void ReadPieces(uint64_t first, uint64_t count,
                  const std::function<void(const char* bytes, size_t n)>& take);
  // The bytes after the last whole record (a broken last record).
  std::string Tail();
  void Write(uint64_t n, std::string_view record);
  // Cuts the file to `records` whole records.
  void Truncate(uint64_t records);
  void Close();

 private:
  std::unique_ptr<RandomFile> file_;
  size_t size_;
};

// The most bytes that the record files read or write at a time.
constexpr size_t kRecordPieceBytes = 1 << 16;

// Writes records n to n + count - 1 (counted from 0) at `out`.
using RecordEncoder = std::function<void(uint64_t n, size_t count, char* out)>;

// Writes `count` records over the start of the file (created when missing),
// keeping whatever the file holds beyond them, as writing records 1, 2, 3
// ... in place does; but the file is replaced whole, so that a failure or
// a crash half way leaves the old file as it was. `encode` makes the
// records a piece of at most kRecordPieceBytes at a time. Returns the new
// length in whole records.
uint64_t OverwriteRecordsWhole(FileSystem& fs, const std::string& path, uint64_t count,
                               size_t recordSize, const RecordEncoder& encode);
// The same for records already made: `records` holds them one after the
// other.
uint64_t OverwriteRecordsWhole(FileSystem& fs, const std::string& path, std::string_view records,
                               size_t recordSize);

}  // namespace kalo
