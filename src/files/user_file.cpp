/*
 * Turns user records into fixed 50-byte records and back, and moves whole files of them between
 * disk and memory. ReadUserFile and WriteUserFile stream records through callbacks, the first
 * handing back the bytes of a broken last record so that its caller can pass them to the second.
 * LoadUserTable and SaveUserTable instead work on a table of slots that starts at 1. Nothing is
 * remembered between calls, so a tail that the caller drops is lost at the next whole write.
 */
#include "files/user_file.h"

#include <algorithm>
#include <cstring>

#include "platform/file_commands.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "text/coding.h"

namespace kalo {

namespace {

const char* const kUserFile = "KALOUSER.LOG";

}  // namespace

// Fields are written one by one at fixed offsets, so that padding in the struct never reaches the
// file; DecodeUserRecord must mirror any change. The last field starts at 48 and takes 2 bytes,
// which makes the 50.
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

std::string ReadUserFile(FileSystem& fs, const std::function<void(const UserRecord&)>& each,
                         const std::function<void(size_t records)>& before) {
  if (!fs.Exists(kUserFile)) return {};
  RecordFile file(fs, kUserFile, kUserRecordSize);
  const auto count = file.Count();
  // Runs ahead of the first record so that the caller can make room; for a missing file it is not
  // called.
  if (before) before(static_cast<size_t>(count));
  file.ReadPieces(1, count, [&each](const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) each(DecodeUserRecord(bytes + i * kUserRecordSize));
  });
  std::string tail = file.Tail();
  file.Close();
  return tail;
}

void WriteUserFile(FileSystem& fs, size_t count, const std::function<const UserRecord&(size_t)>& recordAt,
                   std::string_view tail) {
  WholeFileWriter out(fs, kUserFile);
  std::string piece;
  for (size_t i = 0; i < count;) {
    // Pieces hold whole records only: with room for 100, a count of 250 goes out as 100, 100 and
    // 50.
    const size_t n = std::min(count - i, kRecordPieceBytes / kUserRecordSize);
    piece.resize(n * kUserRecordSize);
    for (size_t k = 0; k < n; ++k) EncodeUserRecord(recordAt(i + k), piece.data() + k * kUserRecordSize);
    out.Write(piece);
    i += n;
  }
  out.Write(tail);
  out.Commit();
}

UserTable LoadUserTable(FileSystem& fs) {
  UserTable users;
  RecordFile file(fs, kUserFile, kUserRecordSize);
  const uint64_t count = file.Count();
  // The extra place is for the unused slot 0; the records are pushed behind it.
  users.slots.reserve(static_cast<size_t>(count) + 1);
  file.ReadPieces(1, count, [&users](const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) users.slots.push_back(DecodeUserRecord(bytes + i * kUserRecordSize));
  });
  file.Close();
  return users;
}

void SaveUserTable(FileSystem& fs, const UserTable& users) {
  uint64_t count;
  {
    RecordFile file(fs, kUserFile, kUserRecordSize);
    // The smaller count wins: a table of 12 users over a file of 10 records writes 10, so the file
    // cannot grow here.
    count = std::min<uint64_t>(file.Count(), static_cast<uint64_t>(users.userCount()));
    file.Close();
  }
  // Skipping slot 0 lets record n, counted from 0, come from slot n + 1.
  const UserRecord* slots = users.slots.data() + 1;
  // The file is replaced whole, so that a failure half way never leaves
  // some users twice and others lost.
  OverwriteRecordsWhole(fs, kUserFile, count, kUserRecordSize, [slots](uint64_t n, size_t records, char* out) {
    for (size_t i = 0; i < records; ++i) EncodeUserRecord(slots[n + i], out + i * kUserRecordSize);
  });
}

std::string DeleteUserFile(FileSystem& fs) {
  RemoveFile(fs, kUserFile);
  return kUserFile;
}

}  // namespace kalo
