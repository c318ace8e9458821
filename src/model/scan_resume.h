// Where a run's scan stopped in the callers log, kept for the next run so
// that it can start reading there instead of at the log's first line.
#pragma once

#include <cstdint>

namespace kalo {

struct ScanResume {
  // The bytes of the log the scan read: the next run starts at this line
  // beginning.
  uint64_t offset = 0;
  // Fingerprints of the log's first bytes and of the bytes just before
  // `offset` (4096 each, or fewer in a shorter log): the log the next run
  // finds must begin with what was read.
  uint64_t headFingerprint = 0;
  uint64_t tailFingerprint = 0;
  // What a scan from the log's first line meets before `offset`: how many
  // call records it begins and the numbers of the last two of them (for
  // the numbers shown while they are passed over), and the lowest number
  // of one whose logon line holds "called" (for the search notice).
  uint64_t callRecords = 0;
  float lastCallNumber = 0;
  float callNumberBefore = 0;
  bool anyLogon = false;
  float lowestCallNumber = 0;

  friend bool operator==(const ScanResume&, const ScanResume&) = default;
};

}  // namespace kalo
