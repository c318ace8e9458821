#pragma once

#include <string>

namespace kalo {
struct Run;
class FileSystem;

// The month end: archives the callers log under the finished month's name,
// puts NEW.LOG in its place, copies the new-user list under the month's
// name. Stops the run (RunError) when the old log cannot be archived or
// NEW.LOG cannot take its place; nothing is replaced or deleted then.
void RunMonthEndCommands(Run& run);
// The archive name of the finished month ("Jan93.LOG"), without a folder.
std::string ArchiveName(const Run& run);

// Announces the month change and rotates the month's files.
void AnnounceMonthChange(Run& run);
// Deletes the month's files (reported on rows 10 to 15) and moves the
// download logs one month down the line.
void RotateMonthlyFiles(Run& run);
// Deletes one file and reports it at column 3 of the next row.
void DeleteWithNotice(Run& run, const std::string& fileName, int& row);
// Leaves the file existing and empty.
void EmptyFile(FileSystem& fs, const std::string& fileName);
}  // namespace kalo
