// The board's own files: every file a run may write, replace or delete,
// named from the settings. The recovery of an earlier run's journal acts
// on these files only (and on the run's temporary files beside them), so
// that a damaged or hand-made KALOSCOP.JNL can touch nothing else.
//
// A file a run comes to write is added to the list in the constructor
// (board_files.cpp): one line.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/settings.h"
#include "platform/file_system.h"

namespace kalo {

class BoardFiles {
 public:
  explicit BoardFiles(const Settings& settings);

  // The files by the names a run gives them, and the folders that hold
  // them ("" the current one, else ending in "\").
  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<std::string>& Folders() const { return folders_; }
  const std::string& CallersLog() const { return callersLog_; }

 private:
  std::vector<std::string> names_;
  std::vector<std::string> folders_;
  std::string callersLog_;
};

// The name of a run's temporary file: "KS" + the run's id + "." + three
// digits, in the folder of the file it stands for.
std::string TemporaryName(std::string_view folder, std::string_view runId, int number);
// True for a name of that form; of run `runId` only, unless it is empty.
bool IsTemporaryName(std::string_view name, std::string_view runId = {});
// True for the name of a finished month's callers log ("Jan93.LOG",
// "Jan93_2.LOG"; any case).
bool IsArchiveName(std::string_view name);

// The board's files as the disk has them: tells whether a path (as a
// journal names it) reaches one of them, whatever its spelling and after
// every link is followed.
class BoardOnDisk {
 public:
  BoardOnDisk(const BoardFiles& files, FileSystem& disk);

  // One of the board's files, or an archive beside the callers log.
  bool Owns(const std::string& path) const;
  bool IsCallersLog(const std::string& path) const;
  bool IsArchive(const std::string& path) const;
  // A temporary file of run `runId` (any run when empty) beside the
  // board's files: a plain file of that name in one of their folders.
  bool IsTemporary(const std::string& path, std::string_view runId) const;
  // The temporary files of run `runId` (any run when empty) in the
  // board's folders.
  std::vector<std::string> Temporaries(std::string_view runId) const;
  const BoardFiles& Files() const { return files_; }

 private:
  // The identities of the board's files, found when first asked for (a
  // run that finds no journal needs none of them).
  const std::set<std::string>& Identities() const;
  const BoardFiles& files_;
  FileSystem& disk_;
  mutable std::optional<std::set<std::string>> identities_;
};

}  // namespace kalo
