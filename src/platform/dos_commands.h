// The DOS commands the month end runs, carried out by the program itself
// (never through a shell):
//   REN path name     the file at path gets the new name in its own folder;
//                     nothing happens when it is missing or the name taken
//   COPY source target  (also "copy") target created or overwritten with
//                     the source's bytes
//   DEL name          the file is deleted; nothing when it is missing
#pragma once

#include <string>

#include "platform/file_system.h"

namespace kalo {

// Runs one command line. Returns whether it had its effect; the month end
// of the original program never looked, and most callers need not.
bool RunDosCommand(FileSystem& fs, const std::string& commandLine);

}  // namespace kalo
