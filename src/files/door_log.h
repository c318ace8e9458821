// KALODOOR.LOG: the month's door usage, fixed 30-byte records (doorName 8,
// doorDescription 20, timesEntered int16), most used first.
#pragma once

#include <cstdint>
#include <string>

#include "model/tables.h"
#include "platform/file_system.h"

namespace kalo {

constexpr size_t kDoorRecordSize = 30;

// A door's record, and back.
std::string EncodeDoorRecord(const DoorEntry& e);
DoorEntry DecodeDoorRecord(const char* bytes);

// Reads the records into slots 1 onward of the door table, in file order
// (the file is created empty when missing). A file of more than 1000
// records stops the run: the table has no room for them, and a run that
// went on with the first 1000 would leave the file as long for the next.
void LoadDoorLog(FileSystem& fs, DoorTable& doors);

// Writes every door of slots 1 to 1000 that was entered over the start of
// the file (records beyond them stay); returns the file's length in
// records.
uint64_t SaveDoorLog(FileSystem& fs, const DoorTable& doors);

// The month end: the month's door usage is gone. Returns the file's name,
// for the notice.
std::string DeleteDoorLog(FileSystem& fs);

}  // namespace kalo
