// The month's per-user totals while the scan runs. KALOUSER.LOG is read
// once, the finished calls are merged into the records in memory (found by
// name through an index), and the file is written once when the scan ends.
// The file then holds exactly what merging call by call into it would have
// left: records already there updated in place, new names appended in the
// order in which they first appeared. A run that stops during the scan
// leaves the file as it was.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "datafiles/user_record.h"
#include "platform/file_system.h"

namespace kalo {

class UserTotals {
 public:
  explicit UserTotals(FileSystem& fs, std::string path = "KALOUSER.LOG");

  // Adds the call's counts to the record of the same 30-byte userName
  // (exactly, blanks and case included), or appends the call as a new
  // record when no record has that name.
  void Merge(const UserRecord& call);

  // Writes the file whole when anything was merged; leaves it untouched
  // (not even created) otherwise.
  void Save();

  // The records as they stand, in file order.
  const std::vector<UserRecord>& Records() const { return records_; }

 private:
  void Load();

  FileSystem& fs_;
  std::string path_;
  bool loaded_ = false;
  bool merged_ = false;
  std::vector<UserRecord> records_;
  size_t recordsInFile_ = 0;
  std::string partialTail_;  // bytes of a broken last record, kept while nothing is appended
  std::unordered_map<std::string, size_t> index_;  // userName (30 bytes) to slot in records_
};

}  // namespace kalo
