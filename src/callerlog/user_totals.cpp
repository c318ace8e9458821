#include "callerlog/user_totals.h"

#include "platform/number_text.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace kalo {

UserTotals::UserTotals(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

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
    records_.push_back(DecodeUserRecord(bytes.data() + i * kUserRecordSize));
    // Only the first record of a name is ever found by the search by name.
    index_.emplace(std::string(records_.back().userName, 30), i);
  }
  partialTail_ = bytes.substr(recordsInFile_ * kUserRecordSize);
}

void UserTotals::Merge(const UserRecord& call) {
  if (!loaded_) Load();
  merged_ = true;
  std::string name(call.userName, 30);
  auto found = index_.find(name);
  if (found == index_.end()) {
    index_.emplace(std::move(name), records_.size());
    records_.push_back(call);
    return;
  }
  UserRecord& r = records_[found->second];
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
  if (!merged_) return;
  std::string bytes;
  bytes.reserve(records_.size() * kUserRecordSize + partialTail_.size());
  for (const UserRecord& r : records_) bytes += EncodeUserRecord(r);
  // An appended record is written over a broken last record; without an
  // append the broken bytes stay where they were.
  if (records_.size() == recordsInFile_) bytes += partialTail_;
  ReplaceFileWhole(fs_, path_, bytes);
}

}  // namespace kalo
