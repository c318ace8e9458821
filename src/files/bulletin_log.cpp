/*
 * Moves bulletin reading counts between the table in memory and fixed-size records on disk.
 * Loading decodes each record and files it by the number inside it, so the order in the file
 * matters only when a number repeats. Saving walks the slots upward and gathers the records in one
 * string before the file is touched.
 */
#include "files/bulletin_log.h"

#include <cstring>
#include <string>
#include <utility>

#include "platform/file_commands.h"
#include "platform/record_file.h"
#include "text/coding.h"

namespace kalo {

namespace {

const char* const kBulletinLog = "KALOBULL.LOG";

// `b` must have room for 46 bytes: the fields lie at 0, 2, 4, 24 and 26, and the last 20 end at
// 46. Texts are copied at full width, with no terminator added.
void EncodeBulletin(const BulletinEntry& e, char* b) {
  EncodeInt16(b, e.bulletinNumber);
  EncodeInt16(b + 2, e.mainReads);
  std::memcpy(b + 4, e.mainDescription, 20);
  EncodeInt16(b + 24, e.doorReads);
  std::memcpy(b + 26, e.doorBulletinDescription, 20);
}

BulletinEntry DecodeBulletin(const char* b) {
  BulletinEntry e{};
  e.bulletinNumber = DecodeInt16(b);
  e.mainReads = DecodeInt16(b + 2);
  std::memcpy(e.mainDescription, b + 4, 20);
  e.doorReads = DecodeInt16(b + 24);
  std::memcpy(e.doorBulletinDescription, b + 26, 20);
  return e;
}

}  // namespace

std::string EncodeBulletinRecord(const BulletinEntry& e) {
  std::string bytes(kBulletinRecordSize, '\0');
  EncodeBulletin(e, bytes.data());
  return bytes;
}

BulletinEntry DecodeBulletinRecord(const char* bytes) { return DecodeBulletin(bytes); }

void LoadBulletinLog(FileSystem& fs, BulletinTable& bulletins) {
  RecordFile file(fs, kBulletinLog, kBulletinRecordSize);
  const uint64_t count = file.Count();
  // Counts across pieces, since `i` starts again at 0 in each; the error message needs the
  // record's place in the file.
  uint64_t k = 0;
  file.ReadPieces(1, count, [&bulletins, &k](const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      ++k;
      bulletins[0] = DecodeBulletin(bytes + i * kBulletinRecordSize);
      const int number = bulletins[0].bulletinNumber;
      // Checked before the number is used as an index; records ahead of a bad one are already in
      // the table.
      if (number < 0 || number > kTableCapacity) {
        throw RunError(kBulletinLog, "record " + std::to_string(k) + " is for bulletin " + std::to_string(number) +
                                         ", but bulletins are numbered 0 to 1000");
      }
      // The whole entry is exchanged, descriptions included. With two records for bulletin 5, the
      // second lands in slot 5 and the first ends up in slot 0, where the next decode overwrites
      // it.
      std::swap(bulletins[0], bulletins[static_cast<size_t>(number)]);
    }
  });
  file.Close();
}

uint64_t SaveBulletinLog(FileSystem& fs, const BulletinTable& bulletins) {
  std::string records;
  char bytes[kBulletinRecordSize];
  for (int slot = 1; slot < kTableCapacity; ++slot) {
    // A slot that was given only a description still has number 0 and is left out.
    if (bulletins[static_cast<size_t>(slot)].bulletinNumber > 0) {
      EncodeBulletin(bulletins[static_cast<size_t>(slot)], bytes);
      records.append(bytes, kBulletinRecordSize);
    }
  }
  // The records go over the start of the file, which is replaced whole.
  return OverwriteRecordsWhole(fs, kBulletinLog, records, kBulletinRecordSize);
}

uint64_t BulletinLogCount(FileSystem& fs) {
  RecordFile file(fs, kBulletinLog, kBulletinRecordSize);
  const uint64_t n = file.Count();
  file.Close();
  return n;
}

std::string DeleteBulletinLog(FileSystem& fs) {
  RemoveFile(fs, kBulletinLog);
  return kBulletinLog;
}

}  // namespace kalo
