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

// How a load treats a file of more records than the table has slots.
enum class DoorLogExcess { Stop, Ignore };

// Reads the records into slots 1 onward of the door table, in file order
// (the file is created empty when missing). With DoorLogExcess::Stop a
// file of more than 1000 records stops the run; with Ignore the records
// beyond slot 1000 are not loaded.
void LoadDoorLog(FileSystem& fs, DoorTable& doors, DoorLogExcess excess);

// Writes every door of slots 1 to 1000 that was entered over the start of
// the file (records beyond them stay); returns the file's length in
// records.
uint64_t SaveDoorLog(FileSystem& fs, const DoorTable& doors);

// The month end: the month's door usage is gone. Returns the file's name,
// for the notice.
std::string DeleteDoorLog(FileSystem& fs);

}  // namespace kalo
