#include "files/user_file.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "model/rank_sort.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "text/coding.h"

namespace kalo {

namespace {

const char* const kUserFile = "KALOUSER.LOG";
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

void EncodeUserRecord(const UserRecord& r, char* b) {
  std::memcpy(&b[0], r.userName, 30);
  EncodeInt16(&b[30], r.calls);
  EncodeFloat(&b[32], r.minutesOnline);
  EncodeInt16(&b[36], r.filesUploaded);
  EncodeInt16(&b[38], r.filesDownloaded);
  EncodeInt16(&b[40], r.messagesLeft);
  EncodeInt16(&b[42], r.doorBulletinsRead);
  EncodeInt16(&b[44], r.mainBulletinsRead);
  EncodeInt16(&b[46], r.doorsEntered);
  EncodeInt16(&b[48], r.extensionsUsed);
}

std::string EncodeUserRecord(const UserRecord& r) {
  std::string bytes(kUserRecordSize, '\0');
  EncodeUserRecord(r, bytes.data());
  return bytes;
}

UserRecord DecodeUserRecord(const char* b) {
  UserRecord r{};
  std::memcpy(r.userName, b, 30);
  r.calls = DecodeInt16(b + 30);
  r.minutesOnline = DecodeFloat(b + 32);
  r.filesUploaded = DecodeInt16(b + 36);
  r.filesDownloaded = DecodeInt16(b + 38);
  r.messagesLeft = DecodeInt16(b + 40);
  r.doorBulletinsRead = DecodeInt16(b + 42);
  r.mainBulletinsRead = DecodeInt16(b + 44);
  r.doorsEntered = DecodeInt16(b + 46);
  r.extensionsUsed = DecodeInt16(b + 48);
  return r;
}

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
    if (tags_[i] == tag && std::memcmp(table_[i].record.userName, name, kNameSize) == 0) return i;
  }
}

void UserTotals::Insert(const UserRecord& r, uint64_t hash) {
  if ((order_.size() + 1) * 4 > tags_.size() * 3) Grow();
  const size_t mask = tags_.size() - 1;
  size_t i = hash & mask;
  while (tags_[i] != 0) i = (i + 1) & mask;
  tags_[i] = TagOf(hash);
  table_[i].record = r;
  order_.push_back(static_cast<uint32_t>(i));
}

void UserTotals::Grow() {
  // Every record goes into a table twice the size, in the order of the
  // file, so that of two records of one name the first is still the one
  // found.
  std::vector<Slot> oldTable(tags_.empty() ? 1024 : tags_.size() * 2);
  std::vector<uint8_t> oldTags(oldTable.size(), 0);
  std::vector<uint32_t> oldOrder;
  oldOrder.reserve(order_.capacity());
  oldTable.swap(table_);
  oldTags.swap(tags_);
  oldOrder.swap(order_);
  for (uint32_t position : oldOrder) {
    const UserRecord& r = oldTable[position].record;
    Insert(r, HashName(r.userName));
  }
}

void UserTotals::Load() {
  loaded_ = true;
  if (!fs_.Exists(kUserFile)) return;
  RecordFile file(fs_, kUserFile, kUserRecordSize);
  recordsInFile_ = static_cast<size_t>(file.Count());
  file.ReadPieces(1, recordsInFile_, [this](const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const UserRecord r = DecodeUserRecord(bytes + i * kUserRecordSize);
      Insert(r, HashName(r.userName));
    }
  });
  partialTail_ = file.Tail();
  file.Close();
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
  AddCall(table_[found].record, call);
}

void UserTotals::Save() {
  StopMerging();
  if (!merged_) return;
  WholeFileWriter out(fs_, kUserFile);
  std::string piece;
  for (size_t i = 0; i < order_.size();) {
    const size_t n = std::min(order_.size() - i, kRecordPieceBytes / kUserRecordSize);
    piece.resize(n * kUserRecordSize);
    for (size_t k = 0; k < n; ++k) {
      EncodeUserRecord(table_[order_[i + k]].record, piece.data() + k * kUserRecordSize);
    }
    out.Write(piece);
    i += n;
  }
  // An appended record is written over a broken last record; without an
  // append the broken bytes stay where they were.
  if (order_.size() == recordsInFile_) out.Write(partialTail_);
  out.Commit();
}

UserTable LoadUserTable(FileSystem& fs) {
  UserTable users;
  RecordFile file(fs, kUserFile, kUserRecordSize);
  const uint64_t count = file.Count();
  users.slots.reserve(static_cast<size_t>(count) + 1);
  file.ReadPieces(1, count, [&users](const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) users.slots.push_back(DecodeUserRecord(bytes + i * kUserRecordSize));
  });
  file.Close();
  return users;
}

void RankUsers(Console& console, UserTable& users, UserRanking ranking) {
  // With no users there is nothing to rank (and no slot 1 to look at).
  if (users.userCount() < 1) return;
  auto sort = [&](auto keyOf) { RankSort(users.slots, 1, users.userCount(), keyOf, [&console] { console.Dot(); }); };
  switch (ranking) {
    case UserRanking::Calls:
      sort([](const UserRecord& r) { return r.calls; });
      break;
    case UserRanking::Hours:
      sort([](const UserRecord& r) { return r.minutesOnline; });
      break;
    case UserRanking::Uploads:
      sort([](const UserRecord& r) { return r.filesUploaded; });
      break;
    case UserRanking::Downloads:
      sort([](const UserRecord& r) { return r.filesDownloaded; });
      break;
    case UserRanking::DoorUses:
      sort([](const UserRecord& r) { return r.doorsEntered; });
      break;
  }
}

void SaveUserTable(FileSystem& fs, const UserTable& users) {
  uint64_t count;
  {
    RecordFile file(fs, kUserFile, kUserRecordSize);
    count = std::min<uint64_t>(file.Count(), static_cast<uint64_t>(users.userCount()));
    file.Close();
  }
  const UserRecord* slots = users.slots.data() + 1;
  // The file is replaced whole, so that a failure half way never leaves
  // some users twice and others lost.
  OverwriteRecordsWhole(fs, kUserFile, count, kUserRecordSize, [slots](uint64_t n, size_t records, char* out) {
    for (size_t i = 0; i < records; ++i) EncodeUserRecord(slots[n + i], out + i * kUserRecordSize);
  });
}

namespace {

template <typename CountOf>
void FillTop(const UserTable& users, TopUserEntry (&top)[10], CountOf countOf) {
  const int last = std::min(10, users.userCount());
  for (int k = 1; k <= last; ++k) {
    TopUserEntry& entry = top[k - 1];
    const UserRecord& user = users.slots[static_cast<size_t>(k)];
    SetTextField(entry.userName, "");
    entry.count = 0;
    if (countOf(user) > 0) {
      std::memcpy(entry.userName, user.userName, sizeof entry.userName);
      entry.count = countOf(user);
    }
  }
}

}  // namespace

void FillTopUploaders(const UserTable& users, TopUsers& top) {
  FillTop(users, top.uploaders, [](const UserRecord& r) { return r.filesUploaded; });
}

void FillTopDownloaders(const UserTable& users, TopUsers& top) {
  FillTop(users, top.downloaders, [](const UserRecord& r) { return r.filesDownloaded; });
}

}  // namespace kalo
