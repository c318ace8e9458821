// KALOBULL.LOG: the month's bulletin readings, fixed 46-byte records
// (bulletinNumber, mainReads, mainDescription 20, doorReads,
// doorBulletinDescription 20), each for the bulletin its number names.
#pragma once

#include <cstdint>
#include <string>

#include "model/tables.h"
#include "platform/file_system.h"

namespace kalo {

constexpr size_t kBulletinRecordSize = 46;

// A bulletin's record, and back.
std::string EncodeBulletinRecord(const BulletinEntry& e);
BulletinEntry DecodeBulletinRecord(const char* bytes);

// Puts each record into the slot of its own bulletin number (read into
// slot 0 and exchanged with that slot, so a later record of the same
// number wins). A number outside 0 to 1000 stops the run.
void LoadBulletinLog(FileSystem& fs, BulletinTable& bulletins);

// Writes every bulletin of slots 1 to 999 that has a number over the start
// of the file (records beyond them stay); returns the file's length in
// records.
uint64_t SaveBulletinLog(FileSystem& fs, const BulletinTable& bulletins);

// The file's length in records (the file is created empty when missing).
uint64_t BulletinLogCount(FileSystem& fs);

// The month end: the month's bulletin readings are gone. Returns the
// file's name, for the notice.
std::string DeleteBulletinLog(FileSystem& fs);

}  // namespace kalo
