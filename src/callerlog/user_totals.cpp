#include "callerlog/user_totals.h"

#include <cstring>
#include <system_error>

#include "platform/number_text.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace kalo {

namespace {

constexpr size_t kNameSize = sizeof(UserRecord::userName);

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
  std::vector<uint32_t> old;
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
  if (!fs_.Exists(path_)) return;
  auto file = fs_.OpenRandom(path_);
  uint64_t size = file->Size();
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t got = bytes.empty() ? 0 : file->ReadAt(0, bytes.data(), bytes.size());
  bytes.resize(got);
  file->Close();

  recordsInFile_ = bytes.size() / kUserRecordSize;
  records_.reserve(recordsInFile_);
  for (size_t i = 0; i < recordsInFile_; ++i) {
    UserRecord r = DecodeUserRecord(bytes.data() + i * kUserRecordSize);
    // Only the first record of a name is ever found by the search by name.
    bool first = Find(r.userName, HashName(r.userName)) == records_.size();
    records_.push_back(r);
    if (first) AddToIndex(i);
  }
  partialTail_ = bytes.substr(recordsInFile_ * kUserRecordSize);
}

UserTotals::~UserTotals() {
  try {
    Finish();
  } catch (...) {
  }
}

void UserTotals::Merge(const UserRecord& call) {
  if (!loaded_) {
    Load();
    try {
      worker_ = std::thread([this] { MergeBatches(); });
    } catch (const std::system_error&) {
      // No thread to be had: the merges are carried out here.
    }
  }
  merged_ = true;
  if (!worker_.joinable()) {
    Apply(call);
    return;
  }
  batch_.push_back(call);
  if (batch_.size() == kBatchSize) HandOver();
}

void UserTotals::HandOver() {
  if (batch_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handedOver_.push_back(std::move(batch_));
    batch_.clear();
    if (!spare_.empty()) {
      batch_ = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  changed_.notify_all();
}

void UserTotals::MergeBatches() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !handedOver_.empty(); });
    if (handedOver_.empty()) return;  // closing, and every batch merged
    Batch batch = std::move(handedOver_.front());
    handedOver_.pop_front();
    lock.unlock();
    try {
      if (!failure_) {
        for (const UserRecord& call : batch) Apply(call);
      }
    } catch (...) {
      failure_ = std::current_exception();
    }
    batch.clear();
    lock.lock();
    spare_.push_back(std::move(batch));
  }
}

void UserTotals::Finish() {
  if (!worker_.joinable()) return;
  HandOver();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  worker_.join();
  if (failure_) std::rethrow_exception(failure_);
}

void UserTotals::Apply(const UserRecord& call) {
  const uint64_t hash = HashName(call.userName);
  size_t found = Find(call.userName, hash);
  if (found == records_.size()) {
    records_.push_back(call);
    AddToIndex(found);
    return;
  }
  UserRecord& r = records_[found];
  r.calls = AddInt16(call.calls, r.calls);
  r.minutesOnline = call.minutesOnline + r.minutesOnline;
  r.filesUploaded = AddInt16(call.filesUploaded, r.filesUploaded);
  r.filesDownloaded = AddInt16(call.filesDownloaded, r.filesDownloaded);
  r.messagesLeft = AddInt16(call.messagesLeft, r.messagesLeft);
  r.doorBulletinsRead = AddInt16(call.doorBulletinsRead, r.doorBulletinsRead);
  r.mainBulletinsRead = AddInt16(call.mainBulletinsRead, r.mainBulletinsRead);
  r.doorsEntered = AddInt16(call.doorsEntered, r.doorsEntered);
  r.extensionsUsed = AddInt16(call.extensionsUsed, r.extensionsUsed);
}

void UserTotals::Save() {
  Finish();
  if (!merged_) return;
  std::string bytes = EncodeUserRecords(records_, records_.size());
  // An appended record is written over a broken last record; without an
  // append the broken bytes stay where they were.
  if (records_.size() == recordsInFile_) bytes += partialTail_;
  ReplaceFileWhole(fs_, path_, bytes);
}

}  // namespace kalo
