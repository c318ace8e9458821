#include "callerlog/download_index.h"

#include <algorithm>

namespace kalo {

void DownloadIndex::AddPrefixes(const DownloadEntry& e, int slot) {
  for (size_t n = 0; n <= sizeof e.fileName; ++n) first_.emplace(std::string(e.fileName, n), slot);
}

void DownloadIndex::Rebuild(const DownloadTables& tables) {
  first_.clear();
  int last = std::min(tables.downloadCount, static_cast<int>(tables.table.size()) - 1);
  for (int slot = 1; slot <= last; ++slot) AddPrefixes(tables.table[static_cast<size_t>(slot)], slot);
  indexedCount_ = tables.downloadCount;
  indexedTable_ = tables.table.data();
}

int DownloadIndex::FirstSlotBeginningWith(const DownloadTables& tables, std::string_view name) {
  if (indexedCount_ != tables.downloadCount || indexedTable_ != tables.table.data()) {
    Rebuild(tables);
  }
  if (name.size() > sizeof(DownloadEntry::fileName)) return 0;
  auto found = first_.find(std::string(name));
  return found == first_.end() ? 0 : found->second;
}

void DownloadIndex::Added(const DownloadTables& tables, int slot) {
  if (indexedCount_ != slot - 1 || indexedTable_ != tables.table.data()) {
    Rebuild(tables);
    return;
  }
  AddPrefixes(tables.table[static_cast<size_t>(slot)], slot);
  indexedCount_ = slot;
}

}  // namespace kalo
