/*
 * Maps beginnings of tabled names to slots in a hash table with linear probing. A look-up first
 * compares the count and table address last indexed with the caller's and rebuilds if either
 * differs. Name changes under the same count and address go unnoticed, so a new name must be in
 * its slot before Added is called.
 */
#include "callerlog/download_index.h"

#include <algorithm>
#include <cstring>

namespace kalo {

namespace {

// The beginning's bytes, zero beyond its length, and the length, mixed.
uint64_t HashPrefix(const char* name, size_t length) {
  uint64_t a = 0, b = 0;
  // Reads 12 bytes whatever the length, so callers pass a zero-padded buffer.
  std::memcpy(&a, name, 8);
  std::memcpy(&b, name + 8, 4);
  uint64_t h = (a * 0x9E3779B97F4A7C15ULL) ^ ((b + (static_cast<uint64_t>(length) << 32)) * 0xC2B2AE3D27D4EB4FULL);
  h ^= h >> 32;
  h *= 0x94D049BB133111EBULL;
  return h ^ (h >> 29);
}

}  // namespace

void DownloadIndex::Grow() {
  std::vector<Entry, LargeAllocator<Entry>> old;
  old.swap(entries_);
  entries_.assign(old.empty() ? 1024 : old.size() * 2, Entry{});
  const size_t mask = entries_.size() - 1;
  for (const Entry& e : old) {
    if (e.slot == 0) continue;
    // The mask has changed, so each entry needs a new home position.
    size_t i = HashPrefix(e.name, e.length) & mask;
    while (entries_[i].slot != 0) i = (i + 1) & mask;
    entries_[i] = e;
  }
}

void DownloadIndex::Insert(std::string_view prefix, int slot) {
  // Keeps half the entries free, which ends every probe loop: with 1024 entries, the 513th
  // insertion doubles them first.
  if ((used_ + 1) * 2 > entries_.size()) Grow();
  Entry key{};
  std::memcpy(key.name, prefix.data(), prefix.size());
  key.length = static_cast<uint16_t>(prefix.size());
  key.slot = static_cast<uint16_t>(slot);
  const size_t mask = entries_.size() - 1;
  for (size_t i = HashPrefix(key.name, key.length) & mask;; i = (i + 1) & mask) {
    Entry& e = entries_[i];
    if (e.slot == 0) {
      e = key;
      ++used_;
      return;
    }
    // Slots arrive in ascending order, so the lowest one stays.
    if (e.length == key.length && std::memcmp(e.name, key.name, kNameSize) == 0) return;
  }
}

void DownloadIndex::AddPrefixes(const DownloadEntry& e, int slot) {
  // Thirteen beginnings per name; the empty one makes an empty look-up give slot 1.
  for (size_t n = 0; n <= kNameSize; ++n) Insert(std::string_view(e.fileName, n), slot);
}

void DownloadIndex::Rebuild(const DownloadTables& tables) {
  entries_.clear();
  used_ = 0;
  int last = std::min(tables.downloadCount, static_cast<int>(tables.table.size()) - 1);
  for (int slot = 1; slot <= last; ++slot) AddPrefixes(tables.table[static_cast<size_t>(slot)], slot);
  // Stored unclamped, since look-ups compare it with downloadCount.
  indexedCount_ = tables.downloadCount;
  indexedTable_ = tables.table.data();
}

int DownloadIndex::FirstSlotBeginningWith(const DownloadTables& tables, std::string_view name) {
  if (indexedCount_ != tables.downloadCount || indexedTable_ != tables.table.data()) {
    Rebuild(tables);
  }
  // A longer name would overrun the key.
  if (name.size() > kNameSize || entries_.empty()) return 0;
  char key[kNameSize] = {};
  std::memcpy(key, name.data(), name.size());
  const size_t mask = entries_.size() - 1;
  for (size_t i = HashPrefix(key, name.size()) & mask;; i = (i + 1) & mask) {
    const Entry& e = entries_[i];
    if (e.slot == 0) return 0;
    if (e.length == name.size() && std::memcmp(e.name, key, kNameSize) == 0) return e.slot;
  }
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
