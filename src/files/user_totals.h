// The month's per-user totals while the scan merges its calls into them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/user_record.h"
#include "platform/file_system.h"

namespace kalo {

// The month's per-user totals while the scan runs. KALOUSER.LOG is read
// once, each finished call is merged into the records in memory (found by
// name in a hash table), and the file is written once when the scan ends.
// The file then holds exactly what merging call by call into it would have
// left: records already there updated in place, new names appended in the
// order in which they first appeared. A run that stops during the scan
// leaves the file as it was.
//
// Merging can run on a thread of its own (Merging::OnItsOwnThread): the
// calls are then handed over in batches while the scan reads on, and Save
// waits for the last of them. The file ends the same either way; where no
// thread can be started, the calls are merged as they come. Measured with
// bench/mechanisms.py (best of 11): merging is a fifth of a first run's
// work on the benchmark month of 200,000 calls (29 of 142 ms processor
// time; 25 of 150 ms on the month of 20,000 new users), which the thread
// takes off the scan's path when a core is free. With both cores busy
// with other work (load 4 to 10) the wall time it saved ranged from
// -14 % to 38 % between invocations: its worth shows on a machine with a
// core to spare.
class UserTotals {
 public:
  enum class Merging { AsCallsCome, OnItsOwnThread };

  explicit UserTotals(FileSystem& fs, Merging merging = Merging::AsCallsCome);
  ~UserTotals();
  UserTotals(const UserTotals&) = delete;
  UserTotals& operator=(const UserTotals&) = delete;

  // Adds the call's counts to the first record of the same 30-byte
  // userName (exactly, blanks and case included), or appends the call as a
  // new record when no record has that name.
  void Merge(const UserRecord& call);

  // Writes the file whole when anything was merged; leaves it untouched
  // (not even created) otherwise. A failure of the merging thread (out of
  // memory) is thrown from here.
  void Save();

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void Load();
  void MergeNow(const UserRecord& call);
  // The merging thread: takes batches until told to stop.
  void MergeBatches();
  // Hands the calls gathered so far to the merging thread, once it has
  // taken the batch before.
  void HandOver();
  // Hands over the last calls and waits until the thread has merged them
  // and ended.
  void StopMerging();
  // The position in records_ of the first record named `name` (30 bytes),
  // or kNone.
  size_t Find(const char* name, uint64_t hash) const;
  // Appends the record to records_ and enters it in the index.
  void Insert(const UserRecord& r, uint64_t hash);
  // Enters records_[position] in a free place of the index.
  void Place(uint32_t position, uint64_t hash);
  void Grow();
  // Makes the empty index and records_ big enough for `records` (called
  // before any is put in).
  void SizeFor(size_t records);

  FileSystem& fs_;
  bool loaded_ = false;
  bool merged_ = false;
  // The records in the order of the file: records already in it, then new
  // names in the order in which they first appeared. They are found by name
  // through an index (open addressing, a power of two of places, at most
  // three quarters used): places_ holds a record's position in records_,
  // tags_ says which places are used (0 when free) with 7 more bits of the
  // name's hash, so that a search reads the small index and, nearly always,
  // only the record it is after. A name that the file holds twice has two
  // places; the first one in the file lies first on its search path and is
  // the one found. The records lie close together and only the small index
  // is made again when it grows: for the 20,000 users of the benchmark
  // month a run that reads them from the file takes 1.2 MB for them, where
  // places holding whole records (on cache lines of their own) took 2.1 MB.
  // Every page of new memory costs a fault, 14 microseconds each on the
  // project's virtual machine.
  std::vector<UserRecord> records_;
  std::vector<uint8_t> tags_;
  std::vector<uint32_t> places_;
  size_t recordsInFile_ = 0;
  std::string partialTail_;  // bytes of a broken last record, kept while nothing is appended

  // The merging thread, when there is one. The scan fills gathered_; a full
  // batch joins the batches handed_ to the thread, which merges them in
  // turn while the scan gathers the next, and puts each merged batch back
  // among the spare_ ones. Only the thread touches the table while it runs.
  Merging merging_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable batchHanded_;
  std::condition_variable batchTaken_;
  std::vector<UserRecord> gathered_;
  std::deque<std::vector<UserRecord>> handed_;
  std::vector<std::vector<UserRecord>> spare_;
  bool stop_ = false;
  std::exception_ptr failure_;  // what stopped the thread's merging
};

}  // namespace kalo
