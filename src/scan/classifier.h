// The event lines of a call: each is recognised by its first 8, then its
// first 12 characters, and raises the month's counters, the caller's
// totals, the door, bulletin and download tables and the operator lists.
#pragma once

#include "scan/scan_state.h"

namespace kalo {

// Counts the event line in logLine and returns its display colour (0: not
// recognised). After an upload line logLine holds the next raw line of the
// log (its description), whose colour is returned.
int ClassifyEvent(ScanState& s);

}  // namespace kalo
