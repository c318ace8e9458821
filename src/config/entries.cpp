/*
 * Turns door and bulletin entries into fixed-size file records and back, and makes the zeroed
 * tables that hold them. Each encoder and its decoder repeat the same offsets, so a layout change
 * must reach both. Text is copied as raw bytes, without a terminator.
 */
#include <cstring>

#include "config/settings.h"
#include "platform/coding.h"

namespace kalo {

// StoreSetting uses a key's position here as its bulletinBase index, so the order must match
// BulletinId.
const char* const kBulletinKeys[kBulletinCount] = {
    "DOWNLOAD_MONTH_BULL", "DOWNLOAD_1000_BULL", "DOORUSE_BULL",    "MAINBULL_BULL",
    "DOORBULL_BULL",       "STATS_BULL",         "TIME_BULL",       "NEWUSER_BULL",
    "UP_DOWN_BULL",        "ALL_CALLER_BULL",    "TOP_DOOR_USER_BULL", "TOP_HOUR_USER_BULL"};

std::string EncodeDoorEntry(const DoorEntry& e) {
  std::string b(kDoorEntrySize, '\0');
  std::memcpy(&b[0], e.doorName, 8);
  std::memcpy(&b[8], e.doorDescription, 20);
  EncodeInt16(&b[28], e.timesEntered);
  return b;
}

DoorEntry DecodeDoorEntry(const char* bytes) {
  DoorEntry e{};
  std::memcpy(e.doorName, bytes, 8);
  std::memcpy(e.doorDescription, bytes + 8, 20);
  e.timesEntered = DecodeInt16(bytes + 28);
  return e;
}

std::string EncodeBulletinEntry(const BulletinEntry& e) {
  std::string b(kBulletinEntrySize, '\0');
  EncodeInt16(&b[0], e.bulletinNumber);
  EncodeInt16(&b[2], e.mainReads);
  std::memcpy(&b[4], e.mainDescription, 20);
  // The description fills bytes 4 to 23, so the second count starts at 4 + 20 = 24.
  EncodeInt16(&b[24], e.doorReads);
  std::memcpy(&b[26], e.doorBulletinDescription, 20);
  return b;
}

BulletinEntry DecodeBulletinEntry(const char* bytes) {
  BulletinEntry e{};
  e.bulletinNumber = DecodeInt16(bytes);
  e.mainReads = DecodeInt16(bytes + 2);
  std::memcpy(e.mainDescription, bytes + 4, 20);
  e.doorReads = DecodeInt16(bytes + 24);
  std::memcpy(e.doorBulletinDescription, bytes + 26, 20);
  return e;
}

// AddDoor takes a slot as free when its name equals slot 0's, so slot 0 must stay blank.
std::vector<DoorEntry> NewDoorTable() { return std::vector<DoorEntry>(kTableCapacity + 1, DoorEntry{}); }
std::vector<BulletinEntry> NewBulletinTable() {
  return std::vector<BulletinEntry>(kTableCapacity + 1, BulletinEntry{});
}

}  // namespace kalo
