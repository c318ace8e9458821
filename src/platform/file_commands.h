// The file commands of the month end, carried out by the program itself
// (never through a command interpreter). Paths are handed over as values,
// so a name with blanks in it is one name.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace kalo {

// The file at `path` gets the name `newName` in its own folder. False (and
// nothing changes) when it is missing or the new name is taken.
bool RenameFile(FileSystem& fs, const std::string& path, const std::string& newName);

// `target` is created or replaced whole with the bytes of `source`, which
// are copied a piece at a time. False when `source` is missing or the copy
// cannot be made (`target` is then unchanged).
bool CopyFile(FileSystem& fs, const std::string& source, const std::string& target);

// Deletes the file at `path`; a missing file is as good as deleted. A file
// that cannot be deleted stops the run (RunError).
void RemoveFile(FileSystem& fs, const std::string& path);

}  // namespace kalo
