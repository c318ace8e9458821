// The operator lists: text files of CR LF lines that the scan appends to
// and nothing rewrites. KALONEWU.LST (new users; read back by the new users
// bulletin and kept at the month end under the month's name), KALOTOUT.LST
// (callers who fell asleep at the keyboard), KALOUPLD.LST (uploads) and
// KALOTEST.LST (lines nothing recognised, in test mode). Each list is
// appended through one open file for the whole scan.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kalo {

class OperatorLists {
 public:
  // Opens KALOUPLD.LST for appending (created empty when missing); the
  // other lists are created by their first line.
  explicit OperatorLists(FileSystem& fs);
  ~OperatorLists();
  OperatorLists(const OperatorLists&) = delete;
  OperatorLists& operator=(const OperatorLists&) = delete;

  // "[ ] " + name + "is a new user as of " + date. The name keeps the
  // blank that followed it in the logon line.
  void NewUser(std::string_view name, std::string_view date);
  // name + "Fell asleep at the keyboard on " + date.
  void FellAsleep(std::string_view name, std::string_view date);
  // The file name padded to 15 + " Uploaded By " + name + " On " + date.
  void Upload(std::string_view fileName, std::string_view name, std::string_view date);
  // The file name padded to 15 + "SYSOP Upload By " + name + " On " + date.
  void SysopUpload(std::string_view fileName, std::string_view name, std::string_view date);
  // A callers-log line that nothing recognised.
  void Unrecognised(std::string_view line);

  // Writes what waits and closes every list; the lines are in their files
  // from then on. Throws RunError when a list cannot be written.
  void Close();

 private:
  struct List;
  void Append(List& list, std::string_view a, std::string_view b = {}, std::string_view c = {},
              std::string_view d = {});
  FileSystem& fs_;
  std::unique_ptr<List> newUsers_, asleep_, uploads_, unrecognised_;
};

// KALONEWU.LST, read line by line as often as it is gone through (the new
// users bulletin goes through it once for each of its two files): a month
// of thousands of new users is never held in memory.
class NewUserList {
 public:
  // Creates the file empty when it is missing.
  explicit NewUserList(FileSystem& fs);
  // Calls `entry` with each line of the file, in order, without its line
  // end.
  void ForEach(const std::function<void(std::string_view)>& entry) const;

 private:
  FileSystem& fs_;
};

// The month end: the month's new-user list is gone (its copy under the
// month's name stays). Returns the file's name, for the notice.
std::string DeleteNewUserList(FileSystem& fs);

}  // namespace kalo
