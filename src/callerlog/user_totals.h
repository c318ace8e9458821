// The month's per-user totals while the scan runs. KALOUSER.LOG is read
// once, the finished calls are merged into the records in memory (found by
// name through an index), and the file is written once when the scan ends.
// The file then holds exactly what merging call by call into it would have
// left: records already there updated in place, new names appended in the
// order in which they first appeared. A run that stops during the scan
// leaves the file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/user_record.h"
#include "platform/file_system.h"
#include "platform/large_memory.h"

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

 private:
  // A merge waits in a short queue, in order: its index slot is fetched
  // into the cache when it joins, its record half way along, so that the
  // merge, carried out when it leaves, finds both at hand instead of
  // waiting on memory (the callers log streaming through the cache leaves
  // little else there). The queue is carried out in order before the file
  // is written, so the outcome is that of merging call by call.
  static constexpr size_t kQueueDepth = 4;
  struct Pending {
    UserRecord call;
    uint64_t hash;
  };

  void Load();
  void Apply(const Pending& p);
  void Drain();
  // The slot in records_ of the first record named `name` (30 bytes), whose
  // hash is `hash`, or records_.size() when there is none.
  size_t Find(const char* name, uint64_t hash) const;
  void AddToIndex(size_t slot);
  void GrowIndex();

  FileSystem& fs_;
  std::string path_;
  bool loaded_ = false;
  bool merged_ = false;
  std::vector<UserRecord, LargeAllocator<UserRecord>> records_;
  size_t recordsInFile_ = 0;
  std::string partialTail_;  // bytes of a broken last record, kept while nothing is appended
  // Open addressing over the 30-byte names: each entry is a slot in
  // records_ plus 1, 0 when free; the size is a power of two kept at least
  // twice the number of records.
  std::vector<uint32_t, LargeAllocator<uint32_t>> index_;
  Pending queue_[kQueueDepth];
  size_t queueFront_ = 0;
  size_t queued_ = 0;
};

}  // namespace kalo
