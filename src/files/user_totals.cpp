#include "files/user_totals.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "files/user_file.h"

namespace kalo {

namespace {

// Calls handed to the merging thread at a time: few hand-overs, and little
// left to merge when the scan ends.
constexpr size_t kBatch = 4096;
// Batches that may wait for the merging thread (about 3 MB). The thread is
// slower than the scan while the table is new and growing, and faster
// later: the scan goes on meanwhile instead of waiting for it.
constexpr size_t kBatchesWaiting = 16;
constexpr size_t kNameSize = sizeof(UserRecord::userName);

uint64_t HashName(const char* name) {
  // Four overlapping 8-byte words cover the 30 bytes.
  uint64_t w[4];
  std::memcpy(&w[0], name, 8);
  std::memcpy(&w[1], name + 8, 8);
  std::memcpy(&w[2], name + 16, 8);
  std::memcpy(&w[3], name + kNameSize - 8, 8);
  uint64_t h = (w[0] * 0x9E3779B97F4A7C15ULL) ^ (w[1] * 0xC2B2AE3D27D4EB4FULL) ^ (w[2] * 0x165667B19E3779F9ULL) ^
               (w[3] * 0x27D4EB2F165667C5ULL);
  h ^= h >> 32;
  h *= 0x94D049BB133111EBULL;
  return h ^ (h >> 29);
}

// The tag kept for a used place of the table: 7 bits of the hash that the
// place does not already stand for, and the top bit so that it is never 0.
uint8_t TagOf(uint64_t hash) { return static_cast<uint8_t>(0x80 | (hash >> 57)); }

}  // namespace

UserTotals::UserTotals(FileSystem& fs, Merging merging) : fs_(fs), merging_(merging) {}

UserTotals::~UserTotals() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    batchHanded_.notify_one();
    thread_.join();
  }
}

size_t UserTotals::Find(const char* name, uint64_t hash) const {
  if (tags_.empty()) return kNone;
  const size_t mask = tags_.size() - 1;
  const uint8_t tag = TagOf(hash);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    if (tags_[i] == 0) return kNone;
    if (tags_[i] == tag && std::memcmp(records_[places_[i]].userName, name, kNameSize) == 0) return places_[i];
  }
}

void UserTotals::Insert(const UserRecord& r, uint64_t hash) {
  if ((records_.size() + 1) * 4 > tags_.size() * 3) Grow();
  records_.push_back(r);
  Place(static_cast<uint32_t>(records_.size() - 1), hash);
}

void UserTotals::Place(uint32_t position, uint64_t hash) {
  const size_t mask = tags_.size() - 1;
  size_t i = hash & mask;
  while (tags_[i] != 0) i = (i + 1) & mask;
  tags_[i] = TagOf(hash);
  places_[i] = position;
}

void UserTotals::Grow() {
  // Every record is entered in an index twice the size, in the order of the
  // file, so that of two records of one name the first is still the one
  // found.
  const size_t places = tags_.empty() ? 1024 : tags_.size() * 2;
  tags_.assign(places, 0);
  places_.assign(places, 0);
  for (size_t k = 0; k < records_.size(); ++k) Place(static_cast<uint32_t>(k), HashName(records_[k].userName));
}

void UserTotals::Load() {
  loaded_ = true;
  partialTail_ = ReadUserFile(
      fs_,
      [this](const UserRecord& r) {
        Insert(r, HashName(r.userName));
        ++recordsInFile_;
      },
      [this](size_t records) { SizeFor(records); });
}

void UserTotals::SizeFor(size_t records) {
  // The index is made big enough for the file's records (and a few new
  // names) before they are read, instead of growing five times on the way
  // to 20,000 users. The records get room for half as many again: room
  // never written takes no memory, and new names then never move the
  // records already there (a copy of 1 MB into new pages on the benchmark
  // month, 255 of the 773 page faults of a run that finds 100 new calls).
  size_t places = 1024;
  while ((records + 64) * 4 > places * 3) places *= 2;
  if (places <= tags_.size()) return;
  tags_.assign(places, 0);
  places_.assign(places, 0);
  records_.reserve(records + records / 2 + 64);
}

void UserTotals::Merge(const UserRecord& call) {
  if (!loaded_) {
    // The file is read here, before any thread touches the table.
    Load();
    if (merging_ == Merging::OnItsOwnThread) {
      gathered_.reserve(kBatch);
      try {
        thread_ = std::thread([this] { MergeBatches(); });
      } catch (const std::system_error&) {
        // No thread to be had: the calls are merged as they come.
      }
    }
  }
  merged_ = true;
  if (!thread_.joinable()) {
    MergeNow(call);
    return;
  }
  gathered_.push_back(call);
  if (gathered_.size() == kBatch) HandOver();
}

void UserTotals::HandOver() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    batchTaken_.wait(lock, [this] { return handed_.size() < kBatchesWaiting; });
    handed_.push_back(std::move(gathered_));
    gathered_.clear();
    if (!spare_.empty()) {
      gathered_ = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  batchHanded_.notify_one();
  gathered_.reserve(kBatch);
}

void UserTotals::MergeBatches() {
  std::vector<UserRecord> batch;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The batch merged last goes back for the scan to fill again.
      if (batch.capacity() != 0) spare_.push_back(std::move(batch));
      batchHanded_.wait(lock, [this] { return stop_ || !handed_.empty(); });
      if (handed_.empty()) return;
      batch = std::move(handed_.front());
      handed_.pop_front();
    }
    batchTaken_.notify_one();
    if (!failure_) {
      try {
        for (const UserRecord& call : batch) MergeNow(call);
      } catch (...) {
        failure_ = std::current_exception();
      }
    }
    batch.clear();
  }
}

void UserTotals::StopMerging() {
  if (!thread_.joinable()) return;
  if (!gathered_.empty()) HandOver();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  batchHanded_.notify_one();
  thread_.join();
  if (failure_) std::rethrow_exception(failure_);
}

void UserTotals::MergeNow(const UserRecord& call) {
  const uint64_t hash = HashName(call.userName);
  const size_t found = Find(call.userName, hash);
  if (found == kNone) {
    Insert(call, hash);
    return;
  }
  AddCall(records_[found], call);
}

void UserTotals::Save() {
  StopMerging();
  if (!merged_) return;
  // An appended record is written over a broken last record; without an
  // append the broken bytes stay where they were.
  const std::string_view tail = records_.size() == recordsInFile_ ? std::string_view(partialTail_) : std::string_view();
  WriteUserFile(fs_, records_.size(), [this](size_t k) -> const UserRecord& { return records_[k]; }, tail);
}

}  // namespace kalo
