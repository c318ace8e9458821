/*
 * Converts download entries to and from 14-byte records: 12 raw name bytes without a terminator,
 * then the count at offset 12.
 */
#include "datafiles/download_entry.h"

#include <cstring>

#include "platform/coding.h"

namespace kalo {

std::string EncodeDownloadEntry(const DownloadEntry& e) {
  std::string b(kDownloadEntrySize, '\0');
  std::memcpy(&b[0], e.fileName, 12);
  EncodeInt16(&b[12], e.timesDownloaded);
  return b;
}

DownloadEntry DecodeDownloadEntry(const char* b) {
  DownloadEntry e{};
  std::memcpy(e.fileName, b, 12);
  e.timesDownloaded = DecodeInt16(b + 12);
  return e;
}

}  // namespace kalo
