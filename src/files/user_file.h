// KALOUSER.LOG: one 50-byte record per user of the month (userName 30,
// calls int16, minutesOnline float32, then filesUploaded, filesDownloaded,
// messagesLeft, doorBulletinsRead, mainBulletinsRead, doorsEntered,
// extensionsUsed, int16 each). The scan merges each call into it (through
// UserTotals, user_totals.h); the user phases load it, rank it and save the
// ranking by calls; the month end deletes it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "model/user_record.h"
#include "platform/file_system.h"

namespace kalo {

constexpr size_t kUserRecordSize = 50;

// The record's 50 bytes at `out`, and back.
void EncodeUserRecord(const UserRecord& r, char* out);
std::string EncodeUserRecord(const UserRecord& r);
UserRecord DecodeUserRecord(const char* bytes);

// Hands `each` every whole record of the file, in order, and returns the
// bytes of a broken last record ("" when there is none). A missing file
// has no records and is not created.
std::string ReadUserFile(FileSystem& fs, const std::function<void(const UserRecord&)>& each,
                         const std::function<void(size_t records)>& before = {});

// Replaces the file whole: `count` records, record k (from 0) as
// `recordAt(k)` gives it, then `tail`.
void WriteUserFile(FileSystem& fs, size_t count, const std::function<const UserRecord&(size_t)>& recordAt,
                   std::string_view tail);

// The whole file, as a table of slots 1 to the count of whole records.
UserTable LoadUserTable(FileSystem& fs);

// Writes the table's order back over the file record for record: the file
// keeps its length (a trailing partial record stays), only the order
// changes.
void SaveUserTable(FileSystem& fs, const UserTable& users);

// The month end: the month's users are gone, so that the next month starts
// without any. Returns the file's name, for the notice.
std::string DeleteUserFile(FileSystem& fs);

}  // namespace kalo
