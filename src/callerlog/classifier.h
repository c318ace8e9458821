#pragma once

#include <string>
#include <string_view>

#include "callerlog/scan_state.h"

namespace kalo {
struct Run;
// Counts the event line in scan.LogLine and returns its display colour
// (0: not recognised). After an upload line scan.LogLine holds the next
// raw line of the log.
int ClassifyEvent(Run& run, ScanState& scan);
}  // namespace kalo
