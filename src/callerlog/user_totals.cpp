#include "callerlog/user_totals.h"

#include <cstring>

#include "platform/record_file.h"
#include "platform/text_file.h"

namespace kalo {

namespace {

constexpr size_t kNameSize = sizeof(UserRecord::userName);
constexpr size_t kUsersToStartWith = size_t{1} << 15;

uint64_t HashName(const char* name) {
  // Four overlapping 8-byte words cover the 30 bytes; each is multiplied
  // on its own, so the multiplications run side by side.
  uint64_t w[4];
  std::memcpy(&w[0], name, 8);
  std::memcpy(&w[1], name + 8, 8);
  std::memcpy(&w[2], name + 16, 8);
  std::memcpy(&w[3], name + kNameSize - 8, 8);
  uint64_t h = (w[0] * 0x9E3779B97F4A7C15ULL) ^ (w[1] * 0xC2B2AE3D27D4EB4FULL) ^
               (w[2] * 0x165667B19E3779F9ULL) ^ (w[3] * 0x27D4EB2F165667C5ULL);
  h ^= h >> 32;
  h *= 0x94D049BB133111EBULL;
  return h ^ (h >> 29);
}

}  // namespace

UserTotals::UserTotals(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

size_t UserTotals::Find(const char* name, uint64_t hash) const {
  if (index_.empty()) return records_.size();
  size_t mask = index_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    uint32_t entry = index_[i];
    if (entry == 0) return records_.size();
    if (std::memcmp(records_[entry - 1].userName, name, kNameSize) == 0) return entry - 1;
  }
}

void UserTotals::AddToIndex(size_t slot) {
  if ((records_.size()) * 2 > index_.size()) GrowIndex();
  size_t mask = index_.size() - 1;
  size_t i = HashName(records_[slot].userName) & mask;
  while (index_[i] != 0) i = (i + 1) & mask;
  index_[i] = static_cast<uint32_t>(slot + 1);
}

void UserTotals::GrowIndex() {
  std::vector<uint32_t, LargeAllocator<uint32_t>> old;
  old.swap(index_);
  index_.assign(old.empty() ? 1024 : old.size() * 2, 0);
  size_t mask = index_.size() - 1;
  for (uint32_t entry : old) {
    if (entry == 0) continue;
    size_t i = HashName(records_[entry - 1].userName) & mask;
    while (index_[i] != 0) i = (i + 1) & mask;
    index_[i] = entry;
  }
}

void UserTotals::Load() {
  loaded_ = true;
  // Room for a busy month's users from the start: growing the table and
  // its index user by user would copy them over and over.
  records_.reserve(kUsersToStartWith);
  index_.assign(2 * kUsersToStartWith, 0);
  if (!fs_.Exists(path_)) return;
  auto file = fs_.OpenRandom(path_);
  uint64_t size = file->Size();
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t got = bytes.empty() ? 0 : file->ReadAt(0, bytes.data(), bytes.size());
  bytes.resize(got);
  file->Close();

  recordsInFile_ = bytes.size() / kUserRecordSize;
  if (recordsInFile_ > kUsersToStartWith) records_.reserve(recordsInFile_);
  for (size_t i = 0; i < recordsInFile_; ++i) {
    UserRecord r = DecodeUserRecord(bytes.data() + i * kUserRecordSize);
    // Only the first record of a name is ever found by the search by name.
    bool first = Find(r.userName, HashName(r.userName)) == records_.size();
    records_.push_back(r);
    if (first) AddToIndex(i);
  }
  partialTail_ = bytes.substr(recordsInFile_ * kUserRecordSize);
}

void UserTotals::Merge(const UserRecord& call) {
  if (!loaded_) Load();
  merged_ = true;
  if (queued_ == kQueueDepth) {
    Apply(queue_[queueFront_]);
    queueFront_ = (queueFront_ + 1) % kQueueDepth;
    --queued_;
  }
  Pending& p = queue_[(queueFront_ + queued_) % kQueueDepth];
  p.call = call;
  p.hash = HashName(call.userName);
  ++queued_;
  if (index_.empty()) return;
  const size_t mask = index_.size() - 1;
  __builtin_prefetch(&index_[p.hash & mask]);
  // Half way along: the record in the index slot fetched when the merge
  // joined (usually the one it will find).
  if (queued_ > kQueueDepth / 2) {
    const Pending& half = queue_[(queueFront_ + queued_ - 1 - kQueueDepth / 2) % kQueueDepth];
    uint32_t entry = index_[half.hash & mask];
    if (entry != 0 && entry <= records_.size()) {
      const char* r = reinterpret_cast<const char*>(&records_[entry - 1]);
      __builtin_prefetch(r);
      __builtin_prefetch(r + sizeof(UserRecord) - 1);
    }
  }
}

void UserTotals::Drain() {
  while (queued_ > 0) {
    Apply(queue_[queueFront_]);
    queueFront_ = (queueFront_ + 1) % kQueueDepth;
    --queued_;
  }
}

void UserTotals::Apply(const Pending& p) {
  const UserRecord& call = p.call;
  size_t found = Find(call.userName, p.hash);
  if (found == records_.size()) {
    records_.push_back(call);
    AddToIndex(found);
    return;
  }
  AddCall(records_[found], call);
}

void UserTotals::Save() {
  if (!merged_) return;
  Drain();
  std::string bytes = EncodeUserRecords(records_, records_.size());
  // An appended record is written over a broken last record; without an
  // append the broken bytes stay where they were.
  if (records_.size() == recordsInFile_) bytes += partialTail_;
  ReplaceFileWhole(fs_, path_, bytes);
}

}  // namespace kalo
