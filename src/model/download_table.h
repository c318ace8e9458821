// The month's download counts while a run works on them: slots 0 to 1000
// of file names and counts (slot 0 unused), the last slot in use
// (downloadCount), and an index that finds the first slot whose name
// begins with a downloaded name without searching the table line by line.
// Measured with bench/mechanisms.py (processor time, best of 9): searching
// the table line by line, a first run over the benchmark month of 200,000
// calls (3,000 files downloaded) took twice as long (282 against 142 ms),
// the month of 20,000 new users 90 % more.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/settings.h"

namespace kalo {

// A file and how often it was downloaded; also the record of the
// download logs.
struct DownloadEntry {
  char fileName[12];
  int16_t timesDownloaded;
};

class DownloadTable {
 public:
  DownloadTable();

  // Slots 1 to `count` hold the given entries, the rest are zero;
  // downloadCount becomes `downloadCount`.
  void Fill(const std::vector<DownloadEntry>& entries, int downloadCount);

  // A download of the file `name` (without its folder): the first slot
  // from 1 to downloadCount whose name begins with it counts it; without
  // one, the file takes the slot after downloadCount while a slot below
  // 1000 is free (a full table does not count it).
  void CountDownload(std::string_view name);

  // Sorts slots 1 to downloadCount by times downloaded, highest first,
  // with the one sorting procedure; `tick` is called once per range.
  template <typename Tick>
  void Rank(Tick tick);

  const DownloadEntry& operator[](int slot) const { return slots_[static_cast<size_t>(slot)]; }
  int downloadCount() const { return downloadCount_; }

 private:
  // Every beginning (0 to 12 characters) of every tabled name, as the
  // first slot that has it and its length: its characters are that slot's
  // own. Slot 0 marks a free place. Open addressing in one block, so that
  // a look-up costs one visit to memory; in places of 4 bytes, up to three
  // quarters in use, so that the index stays small enough to be near at
  // hand while a scan streams the log past it (the benchmark's full table,
  // 5,300 beginnings: 32 KB, where places of 16 bytes that held the
  // characters, half in use, took 256 KB). Measured on a first run over the
  // month of 20,000 new users (75,000 downloads of 3,000 files): the
  // look-ups took 1.3 % of the run's processor time, against 4.3 % waiting
  // on memory in the larger index (perf); the run 126 against 131 ms (best
  // of 15, run by turns).
  struct Prefix {
    uint16_t slot;
    uint8_t length;
    uint8_t tag;  // bits of the beginning's hash, compared before its characters
  };
  int FirstSlotBeginningWith(std::string_view name) const;
  void IndexSlot(int slot);
  void Insert(int slot, size_t length);
  void Reindex();

  std::vector<DownloadEntry> slots_;
  int downloadCount_ = 0;
  std::vector<Prefix> prefixes_;  // a power of two, at most three quarters in use
  size_t prefixesUsed_ = 0;
};

}  // namespace kalo

#include "model/rank_sort.h"

namespace kalo {

template <typename Tick>
void DownloadTable::Rank(Tick tick) {
  RankSort(slots_, 1, downloadCount_, [](const DownloadEntry& e) { return e.timesDownloaded; }, tick);
  Reindex();
}

}  // namespace kalo
