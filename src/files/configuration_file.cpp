#include "files/configuration_file.h"

#include <string>

#include "platform/line_reader.h"
#include "text/basic_text.h"
#include "text/coding.h"
#include "text/number_text.h"

namespace kalo {

const char* const kBulletinKeys[kBulletinCount] = {
    "DOWNLOAD_MONTH_BULL", "DOWNLOAD_1000_BULL", "DOORUSE_BULL",       "MAINBULL_BULL",
    "DOORBULL_BULL",       "STATS_BULL",         "TIME_BULL",          "NEWUSER_BULL",
    "UP_DOWN_BULL",        "ALL_CALLER_BULL",    "TOP_DOOR_USER_BULL", "TOP_HOUR_USER_BULL",
    "HISTORY_BULL"};

namespace {

const char* const kConfigFile = "KALOSCOP.CFG";

// A DOOR_ line takes the first free slot of the door table (the first whose
// name is still all NUL, like slot 0); it never looks for a door of the same
// name. With no free slot the line does nothing.
void AddDoor(DoorTable& doors, const std::string& name, const std::string& description) {
  for (int i = 1; i <= kTableCapacity; ++i) {
    DoorEntry& door = doors[static_cast<size_t>(i)];
    if (FieldText(door.doorName) == FieldText(doors[0].doorName)) {
      SetTextField(door.doorName, name);
      SetTextField(door.doorDescription, description);
      return;
    }
  }
}

// The bulletin number of an MBULL_n or DBULL_n key: the number the text
// after the prefix begins with, rounded half to even. The bulletin table has
// slots 0 to 1000 only, so any other number stops the run.
size_t BulletinSlot(const std::string& key, const std::string& prefix, int lineNumber) {
  long long n = RoundHalfEven(TextToNumber(Mid(key, static_cast<int>(prefix.size()) + 1)));
  if (n < 0 || n > kTableCapacity) {
    throw RunError(kConfigFile, "line " + std::to_string(lineNumber) + ": " + key + " names bulletin " +
                                    std::to_string(n) + ", but bulletins are numbered 0 to 1000");
  }
  return static_cast<size_t>(n);
}

// What the settings' keys were given as, beyond the values themselves.
struct KeysSeen {
  bool displayDirEmpty = false;  // the last DISPLAY_DIR line had no value
};

// Stores the value of a key that names a setting; other keys do nothing.
void StoreSetting(Settings& s, KeysSeen& seen, const std::string& key, const std::string& value) {
  if (key == "BBSNAME") {
    s.bbsName = value;
  } else if (key == "SFIRST") {
    s.sfirst = value;
  } else if (key == "SLAST") {
    s.slast = value;
  } else if (key == "CALLERS_LOG") {
    s.callersLog = value;
  } else if (key == "DISPLAY_DIR") {
    // The bulletin names are this folder followed by the file name.
    seen.displayDirEmpty = value.empty();
    s.displayDir = value;
    if (Right(value, 1) != "\\") s.displayDir += "\\";
  } else if (key == "LOCAL_CALLS") {
    s.localCalls = Left(value, 1) == "Y";
  } else if (key == "TEST") {
    // Once on, test mode stays on for the run.
    if (value == "ON") s.testMode = true;
  } else {
    for (int b = 0; b < kBulletinCount; ++b) {
      if (key == kBulletinKeys[b]) s.bulletinBase[b] = value;
    }
  }
}

// Each bulletin is the pair DISPLAY_DIR + base + ".BBS" and ".CLR"; a
// bulletin without a name is called NONE, which turns it off.
void FormBulletinNames(Settings& s) {
  for (int b = 0; b < kBulletinCount; ++b) {
    std::string base = s.bulletinBase[b].empty() ? "NONE" : s.bulletinBase[b];
    s.bulletins[b].plain = s.displayDir + base + ".BBS";
    s.bulletins[b].color = s.displayDir + base + ".CLR";
  }
}

}  // namespace

Settings ReadConfiguration(FileSystem& fs, DoorTable& doors, BulletinTable& bulletins) {
  if (!fs.Exists(kConfigFile)) {
    throw RunError(kConfigFile, "the configuration file is missing from the current folder");
  }
  Settings settings;
  KeysSeen seen;
  LineReader reader(fs.OpenRead(kConfigFile));
  std::string raw;
  int lineNumber = 0;
  while (reader.ReadLine(raw)) {
    ++lineNumber;
    const std::string line = UpperCase(TrimBlanks(raw));
    const int p = Instr(line, "=");
    std::string key;
    std::string value;
    if (p > 0) {
      key = TrimBlanks(Left(line, p - 1));
      value = Mid(line, p + 1);
      // A ";" starts a comment only in the value, so it cannot hide a key.
      const int comment = Instr(value, ";");
      if (comment > 0) value = Left(value, comment - 1);
      value = TrimBlanks(value);
      if (StartsWith(key, "DOOR_")) {
        AddDoor(doors, Mid(key, 6), value);
      }
      if (StartsWith(key, "MBULL_")) {
        SetTextField(bulletins[BulletinSlot(key, "MBULL_", lineNumber)].mainDescription, value);
      }
      if (StartsWith(key, "DBULL_")) {
        SetTextField(bulletins[BulletinSlot(key, "DBULL_", lineNumber)].doorBulletinDescription, value);
      }
    } else {
      // A line without "=" is a key only when it is a key name exactly as
      // written, and then the line itself is the value.
      key = raw;
      value = line;
    }
    StoreSetting(settings, seen, key, value);
  }
  // A DISPLAY_DIR key without a value would put the bulletins in the root
  // folder of the drive, which no sysop means.
  if (seen.displayDirEmpty) {
    throw RunError(kConfigFile,
                   "DISPLAY_DIR is given without a folder; name the folder of the bulletins, "
                   "or leave the key out to write them to the current folder");
  }
  FormBulletinNames(settings);
  return settings;
}

}  // namespace kalo
