/*
 * Counts downloads in a fixed table of slots and finds a slot through a hash index of the
 * beginnings of the tabled names. CountDownload asks the index first and, on a miss, fills the
 * next slot and indexes it. Index entries hold slot numbers and no characters, so whatever moves
 * or replaces names in the slots must rebuild the index afterwards, as Fill and Rank do.
 */
#include "model/download_table.h"

#include <algorithm>
#include <cstring>

#include "text/number_text.h"

namespace kalo {

namespace {

constexpr size_t kNameSize = sizeof(DownloadEntry::fileName);
static_assert(kTableCapacity < 65536, "a slot must fit in a prefix entry");

// The beginning's bytes, zero beyond its length, and the length, mixed.
uint64_t HashPrefix(const char* name, size_t length) {
  // The zero padding gives each beginning a key of full size. The length is mixed in above the
  // last 4 name bytes, so that a short beginning and one that really ends in zero bytes hash
  // differently.
  char key[kNameSize] = {};
  std::memcpy(key, name, length);
  uint64_t a = 0, b = 0;
  std::memcpy(&a, key, 8);
  std::memcpy(&b, key + 8, 4);
  uint64_t h = (a * 0x9E3779B97F4A7C15ULL) ^ ((b + (static_cast<uint64_t>(length) << 32)) * 0xC2B2AE3D27D4EB4FULL);
  h ^= h >> 32;
  h *= 0x94D049BB133111EBULL;
  return h ^ (h >> 29);
}

// Takes the top bits because the low ones already choose the place, so the tag tells neighbours on
// a search path apart.
uint8_t TagOf(uint64_t hash) { return static_cast<uint8_t>(hash >> 56); }

}  // namespace

DownloadTable::DownloadTable() : slots_(kTableCapacity + 1, DownloadEntry{}) {}

void DownloadTable::Fill(const std::vector<DownloadEntry>& entries, int downloadCount) {
  std::fill(slots_.begin(), slots_.end(), DownloadEntry{});
  // Entries beyond the capacity are dropped, while downloadCount is stored as given; Reindex caps
  // it for its own loop.
  const size_t n = std::min(entries.size(), static_cast<size_t>(kTableCapacity));
  std::copy(entries.begin(), entries.begin() + static_cast<long>(n), slots_.begin() + 1);
  downloadCount_ = downloadCount;
  Reindex();
}

void DownloadTable::CountDownload(std::string_view name) {
  // Slot 0 is never used for a file, so 0 can mean not found.
  if (int slot = FirstSlotBeginningWith(name)) {
    DownloadEntry& e = slots_[static_cast<size_t>(slot)];
    e.timesDownloaded = AddInt16(e.timesDownloaded, 1);
    return;
  }
  const int slot = downloadCount_ + 1;
  // With a capacity of 1000, slot 999 is the last one filled here; names already tabled are still
  // counted.
  if (slot >= kTableCapacity) return;
  DownloadEntry& e = slots_[static_cast<size_t>(slot)];
  const size_t n = std::min(name.size(), kNameSize);
  std::memcpy(e.fileName, name.data(), n);
  std::memset(e.fileName + n, ' ', kNameSize - n);
  e.timesDownloaded = 1;
  downloadCount_ = slot;
  IndexSlot(slot);
}

int DownloadTable::FirstSlotBeginningWith(std::string_view name) const {
  // An index without places has no valid mask, so it must be ruled out before the search.
  if (name.size() > kNameSize || prefixes_.empty()) return 0;
  const uint64_t hash = HashPrefix(name.data(), name.size());
  const uint8_t tag = TagOf(hash);
  const size_t mask = prefixes_.size() - 1;
  // The search ends because Insert keeps a quarter of the places free, so a free one is always
  // reached.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Prefix& p = prefixes_[i];
    if (p.slot == 0) return 0;
    if (p.tag == tag && p.length == name.size() &&
        std::memcmp(slots_[p.slot].fileName, name.data(), name.size()) == 0) {
      return p.slot;
    }
  }
}

void DownloadTable::Insert(int slot, size_t length) {
  // With 1024 places the 768th beginning still fits (3072 against 3072) and the 769th doubles the
  // index first.
  if ((prefixesUsed_ + 1) * 4 > prefixes_.size() * 3) {
    std::vector<Prefix> old(prefixes_.empty() ? 1024 : 2 * prefixes_.size(), Prefix{});
    old.swap(prefixes_);
    const size_t mask = prefixes_.size() - 1;
    for (const Prefix& p : old) {
      if (p.slot == 0) continue;
      // Places depend on the mask, so each entry is hashed again from its slot's characters;
      // entries are already distinct and need no comparing.
      size_t i = HashPrefix(slots_[p.slot].fileName, p.length) & mask;
      while (prefixes_[i].slot != 0) i = (i + 1) & mask;
      prefixes_[i] = p;
    }
  }
  const char* name = slots_[static_cast<size_t>(slot)].fileName;
  const uint64_t hash = HashPrefix(name, length);
  const uint8_t tag = TagOf(hash);
  const size_t mask = prefixes_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Prefix& p = prefixes_[i];
    if (p.slot == 0) {
      p = Prefix{static_cast<uint16_t>(slot), static_cast<uint8_t>(length), tag};
      ++prefixesUsed_;
      return;
    }
    // A beginning already there keeps its first slot.
    if (p.tag == tag && p.length == length && std::memcmp(slots_[p.slot].fileName, name, length) == 0) return;
  }
}

void DownloadTable::IndexSlot(int slot) {
  // Length 0 is included, so an empty name finds the first slot indexed.
  for (size_t n = 0; n <= kNameSize; ++n) Insert(slot, n);
}

void DownloadTable::Reindex() {
  std::fill(prefixes_.begin(), prefixes_.end(), Prefix{});
  prefixesUsed_ = 0;
  const int last = std::min(downloadCount_, kTableCapacity);
  // Rising order matters: if slots 3 and 7 both begin with GAME, slot 3 enters first and stays the
  // one found.
  for (int slot = 1; slot <= last; ++slot) IndexSlot(slot);
}

}  // namespace kalo
