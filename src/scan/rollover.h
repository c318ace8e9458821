// The split of the callers log when the scan finds the first call of a new
// month: the rest of the log, from that call on, goes to NEW.LOG.
#pragma once

#include "scan/scan_state.h"

namespace kalo {

// Writes NEW.LOG: a header line dated by the new month's first call (its
// logon line is in logLine), its "CALLER #" line and logon line, then the
// rest of the callers log, read to its end.
void StartNewCallersLog(ScanState& s);

}  // namespace kalo
