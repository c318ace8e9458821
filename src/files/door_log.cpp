/*
 * Keeps door usage counts on disk between runs as fixed-size records. Loading fills the door table
 * by position from slot 1, overwriting what is there, so doors added from elsewhere must come
 * after it. Saving keeps slot order, so any ranking has to be done on the table beforehand.
 */
#include "files/door_log.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/file_commands.h"
#include "platform/record_file.h"
#include "text/coding.h"

namespace kalo {

namespace {

const char* const kDoorLog = "KALODOOR.LOG";

// `b` must hold 30 bytes: the name at 0, the description at 8 and the count at 28.
void EncodeDoor(const DoorEntry& e, char* b) {
  std::memcpy(b, e.doorName, 8);
  std::memcpy(b + 8, e.doorDescription, 20);
  EncodeInt16(b + 28, e.timesEntered);
}

DoorEntry DecodeDoor(const char* b) {
  DoorEntry e{};
  std::memcpy(e.doorName, b, 8);
  std::memcpy(e.doorDescription, b + 8, 20);
  e.timesEntered = DecodeInt16(b + 28);
  return e;
}

}  // namespace

std::string EncodeDoorRecord(const DoorEntry& e) {
  std::string bytes(kDoorRecordSize, '\0');
  EncodeDoor(e, bytes.data());
  return bytes;
}

DoorEntry DecodeDoorRecord(const char* bytes) { return DecodeDoor(bytes); }

void LoadDoorLog(FileSystem& fs, DoorTable& doors) {
  RecordFile file(fs, kDoorLog, kDoorRecordSize);
  const uint64_t count = file.Count();
  // Tested before any record is read, so a file that is too long leaves the table unchanged;
  // exactly 1000 records fill slots 1 to 1000.
  if (count > static_cast<uint64_t>(kTableCapacity)) {
    throw RunError(kDoorLog, "holds " + std::to_string(count) + " doors, but the door table has room for 1000");
  }
  // Lives outside the callback so that each piece continues where the last one stopped.
  size_t slot = 1;
  file.ReadPieces(1, count, [&doors, &slot](const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) doors[slot++] = DecodeDoor(bytes + i * kDoorRecordSize);
  });
  file.Close();
}

uint64_t SaveDoorLog(FileSystem& fs, const DoorTable& doors) {
  std::string records;
  char bytes[kDoorRecordSize];
  for (int slot = 1; slot <= kTableCapacity; ++slot) {
    // Doors with a count of zero or below are skipped, so the records close up and a door may load
    // into a lower slot next time.
    if (doors[static_cast<size_t>(slot)].timesEntered > 0) {
      EncodeDoor(doors[static_cast<size_t>(slot)], bytes);
      records.append(bytes, kDoorRecordSize);
    }
  }
  // The records go over the start of the file, which is replaced whole.
  return OverwriteRecordsWhole(fs, kDoorLog, records, kDoorRecordSize);
}

std::string DeleteDoorLog(FileSystem& fs) {
  RemoveFile(fs, kDoorLog);
  return kDoorLog;
}

}  // namespace kalo
