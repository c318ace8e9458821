// The configuration of a run (the keys of KALOSCOP.CFG) and the bulletin
// files named from it.
#pragma once

#include <cstddef>
#include <string>

namespace kalo {

// Slots 1 to 1000 of the door, bulletin and download tables hold data.
constexpr int kTableCapacity = 1000;

// The bulletins, in the order of their keys: the twelve of every board,
// then the history of the finished months.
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
  kHistoryBull,         // HISTORY_BULL
  kBulletinCount
};

// The two files of a bulletin.
struct BulletinPair {
  std::string plain;  // DISPLAY_DIR + base + ".BBS"
  std::string color;  // DISPLAY_DIR + base + ".CLR"
  std::string key;    // the key that names it, such as STATS_BULL
};

// The characters of BBSNAME that every bulletin title has room for in its
// line of 79 characters. The widest title, " The Top 1000 Downloaded files
// On " + name + " ", is centred by 40 - length / 2 blanks in front: with a
// longer name it runs past its line, and from 47 characters on it is cut.
constexpr size_t kBbsNameRoom = 43;

// Each member holds the value of the key named beside it, upper-cased.
struct Settings {
  std::string bbsName;     // BBSNAME
  std::string sfirst;      // SFIRST (kept, used nowhere)
  std::string slast;       // SLAST (kept, used nowhere)
  std::string callersLog;  // CALLERS_LOG
  std::string displayDir;  // DISPLAY_DIR, ending in "\" when the key was given
  bool localCalls = false;       // LOCAL_CALLS: the value begins with "Y"
  bool testMode = false;         // TEST: set by the value ON, never cleared
  std::string bulletinBase[kBulletinCount];  // the bulletin keys' values
  BulletinPair bulletins[kBulletinCount];    // formed after reading
};

}  // namespace kalo
