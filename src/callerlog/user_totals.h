// The month's per-user totals while the scan runs. KALOUSER.LOG is read
// once, the finished calls are merged into the records in memory (found by
// name through an index), and the file is written once when the scan ends.
// The file then holds exactly what merging call by call into it would have
// left: records already there updated in place, new names appended in the
// order in which they first appeared. A run that stops during the scan
// leaves the file as it was.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/user_record.h"
#include "platform/file_system.h"

namespace kalo {

class UserTotals {
 public:
  explicit UserTotals(FileSystem& fs, std::string path = "KALOUSER.LOG");
  ~UserTotals();
  UserTotals(const UserTotals&) = delete;
  UserTotals& operator=(const UserTotals&) = delete;

  // Adds the call's counts to the record of the same 30-byte userName
  // (exactly, blanks and case included), or appends the call as a new
  // record when no record has that name.
  void Merge(const UserRecord& call);

  // Writes the file whole when anything was merged; leaves it untouched
  // (not even created) otherwise.
  void Save();

 private:
  // The merges are carried out in order on a thread of their own, a batch
  // of calls at a time: finding a name means visits to memory that the
  // callers log streaming through the cache makes slow, and the scan need
  // not wait for them. Save waits for every merge before the file is
  // written, so the outcome is that of merging call by call.
  static constexpr size_t kBatchSize = 512;
  using Batch = std::vector<UserRecord>;

  void Load();
  void Apply(const UserRecord& call);
  void HandOver();
  void MergeBatches();
  // Waits for the merges handed over so far (and the thread's end).
  void Finish();
  // The slot in records_ of the first record named `name` (30 bytes), whose
  // hash is `hash`, or records_.size() when there is none.
  size_t Find(const char* name, uint64_t hash) const;
  void AddToIndex(size_t slot);
  void GrowIndex();

  FileSystem& fs_;
  std::string path_;
  bool loaded_ = false;
  bool merged_ = false;
  std::vector<UserRecord> records_;
  size_t recordsInFile_ = 0;
  std::string partialTail_;  // bytes of a broken last record, kept while nothing is appended
  // Open addressing over the 30-byte names: each entry is a slot in
  // records_ plus 1, 0 when free; the size is a power of two kept at least
  // twice the number of records.
  std::vector<uint32_t> index_;

  Batch batch_;  // calls not yet handed over
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> handedOver_;
  std::vector<Batch> spare_;  // emptied batches, for reuse
  bool closing_ = false;
  std::exception_ptr failure_;  // what stopped the merges
};

}  // namespace kalo
