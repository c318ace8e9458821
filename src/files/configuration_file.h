// KALOSCOP.CFG, the sysop's configuration: read once per run, never written.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/settings.h"
#include "model/tables.h"
#include "platform/file_system.h"

namespace kalo {

// The configuration file, in the current folder.
inline constexpr const char* kConfigurationFile = "KALOSCOP.CFG";

// The bulletin keys, in the order of BulletinId. With the other keys of
// the settings, they are the keys the reader knows; a key missing from
// these lists is an unknown key to it, which --check points out.
extern const char* const kBulletinKeys[kBulletinCount];

// Something in the file that stops a run (an error) or that is likely not
// what the sysop meant (a warning): what is the matter and what to do.
struct ConfigurationFinding {
  bool error = false;
  int line = 0;  // from 1; 0 for the file as a whole
  std::string text;
};

// What a reading found besides the settings.
struct ConfigurationNotes {
  std::vector<ConfigurationFinding> findings;
  // The line that last set each key of the settings ("CALLERS_LOG" ...).
  std::map<std::string, int> keyLines;
};

// Stops the run (RunError) when the file is missing from the current
// folder.
void RequireConfiguration(FileSystem& fs);

// Reads KALOSCOP.CFG into the settings, adds its DOOR_ entries to the door
// table and its MBULL_ and DBULL_ descriptions to the bulletin table, then
// forms the bulletin file names. Stops the run (RunError) when the file is
// missing, is saved as UTF-16, names a bulletin outside 0 to 1000, or gives
// DISPLAY_DIR without a value.
Settings ReadConfiguration(FileSystem& fs, DoorTable& doors, BulletinTable& bulletins);

// Reads the file as ReadConfiguration does, but notes every finding, the
// warnings too, and goes on past an error (a line in error sets nothing).
// Throws RunError only when the file cannot be read at all.
Settings InspectConfiguration(FileSystem& fs, DoorTable& doors, BulletinTable& bulletins, ConfigurationNotes& notes);

}  // namespace kalo
