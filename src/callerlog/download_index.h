// Finds, for a downloaded file name, the first slot of the download table
// whose name begins with it, without searching the table line by line:
// every beginning (0 to 12 characters) of every tabled name is kept with
// the first slot that has it. Built from slots 1 to downloadCount when
// first asked, and kept up to date as the scan adds names.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "datafiles/download_entry.h"
#include "platform/large_memory.h"

namespace kalo {

class DownloadIndex {
 public:
  // The first slot from 1 to downloadCount whose fileName begins with
  // `name`; 0 when there is none.
  int FirstSlotBeginningWith(const DownloadTables& tables, std::string_view name);
  // Slot `slot` (the new downloadCount) now holds a name.
  void Added(const DownloadTables& tables, int slot);

 private:
  static constexpr size_t kNameSize = sizeof(DownloadEntry::fileName);
  // One beginning of a name: its bytes (the rest zero), its length and the
  // first slot that has it; slot 0 marks a free entry. Open addressing in
  // one block, so that a look-up costs one visit to memory.
  static_assert(kTableCapacity < 65536, "a slot must fit in an entry");
  struct Entry {
    char name[kNameSize];
    uint16_t length;
    uint16_t slot;
  };
  void AddPrefixes(const DownloadEntry& e, int slot);
  // Keeps the first slot given for a beginning.
  void Insert(std::string_view prefix, int slot);
  void Grow();
  void Rebuild(const DownloadTables& tables);

  std::vector<Entry, LargeAllocator<Entry>> entries_;  // a power of two, at most half in use
  size_t used_ = 0;
  int indexedCount_ = -1;
  const DownloadEntry* indexedTable_ = nullptr;
};

}  // namespace kalo
