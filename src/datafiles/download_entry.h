// The 14-byte download records of KALODN01/02/03/1K.LOG and the tables
// built from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalo {

struct DownloadEntry {
  char fileName[12];
  int16_t timesDownloaded;
};
constexpr size_t kDownloadEntrySize = 14;
std::string EncodeDownloadEntry(const DownloadEntry& e);
DownloadEntry DecodeDownloadEntry(const char* bytes);

struct DownloadTables {
  std::vector<DownloadEntry> table;      // slots 0 to 1000; slot 0 unused
  int downloadCount = 0;                 // last slot in use
  DownloadEntry lastMonthTop[21] = {};   // slots 1 to 20 from KALODN02.LOG
  DownloadEntry monthBeforeLastTop[21] = {};  // slots 1 to 20 from KALODN03.LOG
};

}  // namespace kalo
