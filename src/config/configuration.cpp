#include "config/configuration.h"

#include <string>

#include "config/settings.h"
#include "driver/run.h"
#include "platform/basic_text.h"
#include "platform/coding.h"
#include "platform/number_text.h"
#include "platform/text_file.h"

namespace kalo {

namespace {

const char* const kConfigFile = "KALOSCOP.CFG";

// A DOOR_ line takes the first free slot of the door table (the first whose
// name is still all NUL, like slot 0); it never looks for a door of the same
// name. With no free slot the line does nothing.
void AddDoor(Run& run, const std::string& name, const std::string& description) {
  for (int i = 1; i <= kTableCapacity; ++i) {
    DoorEntry& door = run.doors[static_cast<size_t>(i)];
    if (FieldText(door.doorName) == FieldText(run.doors[0].doorName)) {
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
    throw RunError(std::string(kConfigFile) + " line " + std::to_string(lineNumber) + ": " + key +
                   " names bulletin " + std::to_string(n) +
                   ", but bulletins are numbered 0 to 1000");
  }
  return static_cast<size_t>(n);
}

// Stores the value of a key that names a setting; other keys do nothing.
void StoreSetting(Settings& s, const std::string& key, const std::string& value) {
  if (key == "BBSNAME") {
    s.BBSNAME = value;
  } else if (key == "SFIRST") {
    s.SFIRST = value;
  } else if (key == "SLAST") {
    s.SLAST = value;
  } else if (key == "CALLERS_LOG") {
    s.CALLERS_LOG = value;
  } else if (key == "DISPLAY_DIR") {
    // The bulletin names are this folder followed by the file name.
    s.DISPLAY_DIR = value;
    if (Right(value, 1) != "\\") s.DISPLAY_DIR += "\\";
  } else if (key == "LOCAL_CALLS") {
    s.LOCAL_CALLS = Left(value, 1) == "Y" ? 1 : 0;
  } else if (key == "TEST") {
    // Once on, test mode stays on for the run.
    if (value == "ON") s.TEST = 1;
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
    s.bulletins[b].plain = s.DISPLAY_DIR + base + ".BBS";
    s.bulletins[b].color = s.DISPLAY_DIR + base + ".CLR";
  }
}

}  // namespace

void ReadConfiguration(Run& run) {
  if (!run.fs.Exists(kConfigFile)) {
    throw RunError(std::string(kConfigFile) +
                   ": the configuration file is missing from the current folder");
  }
  LineReader reader(run.fs.OpenRead(kConfigFile));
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
        AddDoor(run, Mid(key, 6), value);
      }
      if (StartsWith(key, "MBULL_")) {
        SetTextField(run.bulletins[BulletinSlot(key, "MBULL_", lineNumber)].mainDescription, value);
      }
      if (StartsWith(key, "DBULL_")) {
        SetTextField(run.bulletins[BulletinSlot(key, "DBULL_", lineNumber)].doorBulletinDescription,
                     value);
      }
    } else {
      // A line without "=" is a key only when it is a key name exactly as
      // written, and then the line itself is the value.
      key = raw;
      value = line;
    }
    StoreSetting(run.settings, key, value);
  }
  FormBulletinNames(run.settings);
}

}  // namespace kalo
