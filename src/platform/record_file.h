// Files of fixed-length records: record n (from 1) at byte (n - 1) * size,
// no header; the count is the length divided by the size in whole records
// (a trailing partial record is ignored); a record read beyond the end
// reads as zero bytes; opening a missing record file creates it empty.
#pragma once

#include <cstdint>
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
  // Records first to first + count - 1 in one read (zero bytes where the
  // file has none).
  std::string ReadRecords(uint64_t first, uint64_t count);
  void Write(uint64_t n, std::string_view record);
  // Cuts the file to `records` whole records.
  void Truncate(uint64_t records);
  void Close();

 private:
  std::unique_ptr<RandomFile> file_;
  size_t size_;
};

// Writes `records` over the start of the file (created when missing),
// keeping whatever the file holds beyond them, as writing records 1, 2, 3
// ... in place does; but the file is replaced whole, so that a failure or
// a crash half way leaves the old file as it was. Returns the new length
// in whole records.
uint64_t OverwriteRecordsWhole(FileSystem& fs, const std::string& path, std::string records,
                               size_t recordSize);

}  // namespace kalo
