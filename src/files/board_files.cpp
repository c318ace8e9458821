/*
 * Decides which files on disk belong to the program: a fixed list of names, the configured
 * bulletins and callers log, the log's archives, and temporary files named after a run. BoardFiles
 * gathers names and folders from the settings alone; BoardOnDisk then compares disk identities
 * rather than path texts, so that different paths to one file can match.
 */
#include "files/board_files.h"

#include <algorithm>

#include "files/month_end.h"
#include "text/basic_text.h"
#include "text/calendar.h"

namespace kalo {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

BoardFiles::BoardFiles(const Settings& settings) : callersLog_(settings.callersLog) {
  // The files of the board folder.
  for (const char* name : {"KALOSCOP.DAT", "KALOSCAN.DAT", "KALOUSER.LOG", "KALODOOR.LOG", "KALOBULL.LOG",
                           "KALODN01.LOG", "KALODN02.LOG", "KALODN03.LOG", "KALODN1K.LOG", "KALONEWU.LST",
                           "KALOTOUT.LST", "KALOUPLD.LST", "KALOTEST.LST", "KALOHIST.CSV", "NEW.LOG"}) {
    names_.emplace_back(name);
  }
  // The month's copies of the new-user list.
  for (int month = 1; month <= 12; ++month) names_.push_back("KALONEWU." + TrimBlanks(Left(MonthName(month), 3)));
  // The bulletins, each a pair.
  for (const BulletinPair& pair : settings.bulletins) {
    if (!pair.plain.empty()) names_.push_back(pair.plain);
    if (!pair.color.empty()) names_.push_back(pair.color);
  }
  // The callers log (its archives are beside it).
  if (!callersLog_.empty()) names_.push_back(callersLog_);

  // Folders are compared as text and kept in first-seen order, so one folder spelled two ways is
  // listed twice; Temporaries sorts that out by identity.
  for (const std::string& name : names_) {
    const std::string folder = DosDirectory(name);
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(folder);
  }
}

// Run id AB12 and number 7 give KSAB12.007; numbers above 999 simply get longer, as in
// KSAB12.1000.
std::string TemporaryName(std::string_view folder, std::string_view runId, int number) {
  std::string count = std::to_string(number);
  count.insert(0, count.size() < 3 ? 3 - count.size() : 0, '0');
  return std::string(folder) + "KS" + std::string(runId) + "." + count;
}

bool IsTemporaryName(std::string_view name, std::string_view runId) {
  const std::string upper = UpperCase(name);
  const size_t dot = upper.find('.');
  if (upper.size() < 7 || upper.compare(0, 2, "KS") != 0 || dot == std::string::npos || dot < 3 || dot > 8) {
    return false;
  }
  const std::string_view id = std::string_view(upper).substr(2, dot - 2);
  if (!runId.empty() && id != runId) return false;
  for (char c : id) {
    if (!(IsDigit(c) || (c >= 'A' && c <= 'Z'))) return false;
  }
  const std::string_view count = std::string_view(upper).substr(dot + 1);
  return count.size() >= 3 && std::all_of(count.begin(), count.end(), IsDigit);
}

bool IsArchiveName(std::string_view name) { return MonthOfArchiveName(name).has_value(); }

BoardOnDisk::BoardOnDisk(const BoardFiles& files, FileSystem& disk) : files_(files), disk_(disk) {}

// Built on first use and then reused, so identities that change on disk later are not picked up.
const std::set<std::string>& BoardOnDisk::Identities() const {
  if (!identities_) {
    identities_.emplace();
    for (const std::string& name : files_.Names()) identities_->insert(disk_.Identity(name));
  }
  return *identities_;
}

bool BoardOnDisk::Owns(const std::string& path) const {
  return Identities().count(disk_.Identity(path)) > 0 || IsArchive(path);
}

bool BoardOnDisk::IsCallersLog(const std::string& path) const {
  return !files_.CallersLog().empty() && disk_.Identity(path) == disk_.Identity(files_.CallersLog());
}

// The name pattern alone is not enough: the file must also be the one of that name beside the
// callers log, so a like-named file elsewhere is refused.
bool BoardOnDisk::IsArchive(const std::string& path) const {
  const std::string name = DosFileName(path);
  if (files_.CallersLog().empty() || !IsArchiveName(name) || disk_.Kind(path) == EntryKind::Link) return false;
  return disk_.Identity(path) == disk_.Identity(DosDirectory(files_.CallersLog()) + name);
}

bool BoardOnDisk::IsTemporary(const std::string& path, std::string_view runId) const {
  const std::string name = DosFileName(path);
  if (!IsTemporaryName(name, runId) || disk_.Kind(path) == EntryKind::Link) return false;
  const std::string identity = disk_.Identity(path);
  for (const std::string& folder : files_.Folders()) {
    if (disk_.Identity(folder + name) == identity) return true;
  }
  return false;
}

// A folder whose listing has no value counts as empty. Only plain files are taken, and a file
// reached through two folder spellings is returned once, under the first path found.
std::vector<std::string> BoardOnDisk::Temporaries(std::string_view runId) const {
  std::vector<std::string> temps;
  std::set<std::string> seen;
  for (const std::string& folder : files_.Folders()) {
    for (const std::string& name : disk_.FolderNames(folder).value_or(std::vector<std::string>{})) {
      const std::string path = folder + name;
      if (!IsTemporaryName(name, runId) || disk_.Kind(path) != EntryKind::File) continue;
      if (seen.insert(disk_.Identity(path)).second) temps.push_back(path);
    }
  }
  return temps;
}

}  // namespace kalo
