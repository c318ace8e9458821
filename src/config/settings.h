// The configuration of a run (KALOSCOP.CFG) and the two entry types of the
// door and bulletin tables, whose layouts are also the records of
// KALODOOR.LOG and KALOBULL.LOG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalo {

// Slots 1 to 1000 of the door, bulletin and download tables hold data.
constexpr int kTableCapacity = 1000;

// The twelve bulletins, in the order of their keys.
enum BulletinId {
  kDownloadMonthBull,   // DOWNLOAD_MONTH_BULL
  kDownload1000Bull,    // DOWNLOAD_1000_BULL
  kDoorUseBull,         // DOORUSE_BULL
  kMainBullBull,        // MAINBULL_BULL
  kDoorBullBull,        // DOORBULL_BULL
  kStatsBull,           // STATS_BULL
  kTimeBull,            // TIME_BULL
  kNewUserBull,         // NEWUSER_BULL
  kUpDownBull,          // UP_DOWN_BULL
  kAllCallerBull,       // ALL_CALLER_BULL
  kTopDoorUserBull,     // TOP_DOOR_USER_BULL
  kTopHourUserBull,     // TOP_HOUR_USER_BULL
  kBulletinCount
};

extern const char* const kBulletinKeys[kBulletinCount];

struct BulletinPair {
  std::string plain;  // DISPLAY_DIR + base + ".BBS"
  std::string color;  // DISPLAY_DIR + base + ".CLR"
};

struct Settings {
  std::string BBSNAME;
  std::string SFIRST;
  std::string SLAST;
  std::string CALLERS_LOG;
  std::string DISPLAY_DIR;  // ends in "\" when the key was given
  int LOCAL_CALLS = 0;
  int TEST = 0;
  std::string bulletinBase[kBulletinCount];  // the stored values
  BulletinPair bulletins[kBulletinCount];    // formed after reading
};

// 30 bytes: doorName 8, doorDescription 20, timesEntered int16.
struct DoorEntry {
  char doorName[8];
  char doorDescription[20];
  int16_t timesEntered;
};
constexpr size_t kDoorEntrySize = 30;
std::string EncodeDoorEntry(const DoorEntry& e);
DoorEntry DecodeDoorEntry(const char* bytes);

// 46 bytes: bulletinNumber, mainReads, mainDescription 20, doorReads,
// doorBulletinDescription 20.
struct BulletinEntry {
  int16_t bulletinNumber;
  int16_t mainReads;
  char mainDescription[20];
  int16_t doorReads;
  char doorBulletinDescription[20];
};
constexpr size_t kBulletinEntrySize = 46;
std::string EncodeBulletinEntry(const BulletinEntry& e);
BulletinEntry DecodeBulletinEntry(const char* bytes);

// A table of slots 0 to 1000 with every byte zero.
std::vector<DoorEntry> NewDoorTable();
std::vector<BulletinEntry> NewBulletinTable();

}  // namespace kalo
