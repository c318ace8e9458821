// The download index must give, for any name, the slot that searching the
// table from slot 1 for the first name beginning with it would give, also
// while names are being added.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "callerlog/download_index.h"
#include "config/settings.h"

namespace kalo {
namespace {

int FirstSlotLineByLine(const DownloadTables& d, std::string_view name) {
  for (int slot = 1; slot <= d.downloadCount; ++slot) {
    std::string_view tabled(d.table[static_cast<size_t>(slot)].fileName, sizeof(DownloadEntry::fileName));
    if (name.size() <= tabled.size() && tabled.substr(0, name.size()) == name) return slot;
  }
  return 0;
}

TEST(DownloadIndex, FindsWhatTheSearchFromSlotOneFinds) {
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
    DownloadTables d;
    d.table.assign(kTableCapacity + 1, DownloadEntry{});
    d.downloadCount = static_cast<int>(next(30));
    for (int slot = 1; slot <= d.downloadCount; ++slot) {
      std::string name = randomName();
      std::memcpy(d.table[static_cast<size_t>(slot)].fileName, name.data(),
                  std::min(name.size(), sizeof(DownloadEntry::fileName)));
    }
    DownloadIndex index;
    for (int query = 0; query < 300; ++query) {
      std::string name = randomName();
      ASSERT_EQ(index.FirstSlotBeginningWith(d, name), FirstSlotLineByLine(d, name))
          << "round " << round << " query " << query;
      if (next(4) == 0 && d.downloadCount < kTableCapacity) {
        int slot = ++d.downloadCount;
        std::memcpy(d.table[static_cast<size_t>(slot)].fileName, name.data(),
                    std::min(name.size(), sizeof(DownloadEntry::fileName)));
        index.Added(d, slot);
      }
    }
  }
}

}  // namespace
}  // namespace kalo
