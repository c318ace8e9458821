// KALOSCAN.DAT: where the last run's scan stopped in the callers log, for
// the next run to start reading there. It belongs to the KALOSCOP.DAT
// that run saved: with any other state it is not used. A month's file,
// gone at the month end; without it a run reads the whole log.
#pragma once

#include <cstdint>
#include <optional>

#include "model/scan_resume.h"
#include "platform/file_system.h"

namespace kalo {

// The resume point, when the file is there, whole, and was saved with the
// state whose fingerprint is `stateFingerprint`.
std::optional<ScanResume> LoadScanResume(FileSystem& fs, uint64_t stateFingerprint);

void SaveScanResume(FileSystem& fs, const ScanResume& resume, uint64_t stateFingerprint);

// Deletes the file (a missing one is as good as deleted).
void RemoveScanResume(FileSystem& fs);

}  // namespace kalo
