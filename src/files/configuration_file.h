// KALOSCOP.CFG, the sysop's configuration: read once per run, never written.
#pragma once

#include "model/settings.h"
#include "model/tables.h"
#include "platform/file_system.h"

namespace kalo {

// The bulletin keys, in the order of BulletinId.
extern const char* const kBulletinKeys[kBulletinCount];

// Reads KALOSCOP.CFG into the settings, adds its DOOR_ entries to the door
// table and its MBULL_ and DBULL_ descriptions to the bulletin table, then
// forms the bulletin file names. Stops the run (RunError) when the file is
// missing, names a bulletin outside 0 to 1000, or gives DISPLAY_DIR
// without a value.
Settings ReadConfiguration(FileSystem& fs, DoorTable& doors, BulletinTable& bulletins);

}  // namespace kalo
