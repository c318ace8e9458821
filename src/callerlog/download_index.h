// Finds, for a downloaded file name, the first slot of the download table
// whose name begins with it, without searching the table line by line:
// every beginning (0 to 12 characters) of every tabled name is kept with
// the first slot that has it. Built from slots 1 to downloadCount when
// first asked, and kept up to date as the scan adds names.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "datafiles/download_entry.h"

namespace kalo {

class DownloadIndex {
 public:
  // The first slot from 1 to downloadCount whose fileName begins with
  // `name`; 0 when there is none.
  int FirstSlotBeginningWith(const DownloadTables& tables, std::string_view name);
  // Slot `slot` (the new downloadCount) now holds a name.
  void Added(const DownloadTables& tables, int slot);

 private:
  void AddPrefixes(const DownloadEntry& e, int slot);
  void Rebuild(const DownloadTables& tables);

  std::unordered_map<std::string, int> first_;
  int indexedCount_ = -1;
  const DownloadEntry* indexedTable_ = nullptr;
};

}  // namespace kalo
