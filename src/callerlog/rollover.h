#pragma once

#include "callerlog/scan_state.h"

namespace kalo {
struct Run;
// Copies the rest of the callers log, from the new month's first call, to
// NEW.LOG and sets MonthChanged.
void StartNewCallersLog(Run& run, ScanState& scan);
}  // namespace kalo
