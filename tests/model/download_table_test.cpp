// The download table finds the slot of a downloaded name through an index;
// it must count every download exactly as searching the table from slot 1
// for the first name beginning with it does, also while names are added,
// after the table is ranked, and when it is full.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/download_table.h"
#include "text/number_text.h"

namespace kalo {
namespace {

// The plain twin: the table searched line by line.
struct PlainTable {
  std::vector<DownloadEntry> slots = std::vector<DownloadEntry>(kTableCapacity + 1, DownloadEntry{});
  int downloadCount = 0;

  void CountDownload(std::string_view name) {
    for (int slot = 1; slot <= downloadCount; ++slot) {
      DownloadEntry& e = slots[static_cast<size_t>(slot)];
      const std::string_view tabled(e.fileName, sizeof e.fileName);
      if (name.size() <= tabled.size() && tabled.substr(0, name.size()) == name) {
        e.timesDownloaded = AddInt16(e.timesDownloaded, 1);
        return;
      }
    }
    const int slot = downloadCount + 1;
    if (slot >= kTableCapacity) return;
    DownloadEntry& e = slots[static_cast<size_t>(slot)];
    std::memset(e.fileName, ' ', sizeof e.fileName);
    std::memcpy(e.fileName, name.data(), std::min(name.size(), sizeof e.fileName));
    e.timesDownloaded = 1;
    downloadCount = slot;
  }
};

void ExpectSame(const DownloadTable& table, const PlainTable& plain, const std::string& where) {
  ASSERT_EQ(table.downloadCount(), plain.downloadCount) << where;
  for (int slot = 1; slot <= kTableCapacity; ++slot) {
    const DownloadEntry& a = table[slot];
    const DownloadEntry& b = plain.slots[static_cast<size_t>(slot)];
    ASSERT_EQ(std::string(a.fileName, 12), std::string(b.fileName, 12)) << where << " slot " << slot;
    ASSERT_EQ(a.timesDownloaded, b.timesDownloaded) << where << " slot " << slot;
  }
}

TEST(DownloadTable, CountsAsTheSearchFromSlotOneDoes) {
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // Names from few letters, blanks and NUL bytes, so that beginnings are
  // shared, repeated and empty.
  const char letters[] = {'A', 'B', ' ', '\0', '.'};
  auto randomName = [&] {
    std::string name;
    for (uint32_t n = next(14); n > 0; --n) name += letters[next(5)];
    return name;
  };
  for (int round = 0; round < 40; ++round) {
    // A month's log loaded first: names, counts and the slot after them.
    PlainTable plain;
    std::vector<DownloadEntry> loaded(next(30));
    for (DownloadEntry& e : loaded) {
      const std::string name = randomName();
      std::memset(e.fileName, 0, sizeof e.fileName);
      std::memcpy(e.fileName, name.data(), std::min(name.size(), sizeof e.fileName));
      e.timesDownloaded = static_cast<int16_t>(next(5));
    }
    std::copy(loaded.begin(), loaded.end(), plain.slots.begin() + 1);
    plain.downloadCount = static_cast<int>(loaded.size()) + 1;
    DownloadTable table;
    table.Fill(loaded, plain.downloadCount);
    for (int query = 0; query < 300; ++query) {
      const std::string name = randomName();
      table.CountDownload(name);
      plain.CountDownload(name);
      ExpectSame(table, plain, "round " + std::to_string(round) + " query " + std::to_string(query));
      if (query == 150) {
        // Ranked half way: the names move to new slots (in the sort's own
        // order of ties), and the index must follow them.
        table.Rank([] {});
        for (int slot = 1; slot <= plain.downloadCount; ++slot) plain.slots[static_cast<size_t>(slot)] = table[slot];
      }
    }
  }
}

TEST(DownloadTable, AFullTableCountsOnlyTheNamesItHolds) {
  DownloadTable table;
  for (int i = 1; i <= 1200; ++i) table.CountDownload("F" + std::to_string(i));
  // New names take slots up to 999; the slot after downloadCount must stay
  // below 1000.
  EXPECT_EQ(table.downloadCount(), kTableCapacity - 1);
  table.CountDownload("F999");
  EXPECT_EQ(table[999].timesDownloaded, 2);
  table.CountDownload("F1000");
  EXPECT_EQ(table.downloadCount(), kTableCapacity - 1);
  // "F1" is found in slot 1, the first name beginning with it.
  table.CountDownload("F1");
  EXPECT_EQ(table[1].timesDownloaded, 2);
}

}  // namespace
}  // namespace kalo
